#pragma once
// A stand-in game behind its loop and a real server on a free port that turns the loop, started as
// the program does: the first picture exists before anyone can ask for it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/game_loop.h"
#include "app/server.h"
#include "fake_game.h"

namespace sky::test {

struct ServedGame {
  FakeGame game;
  GameLoop loop{game};
  std::unique_ptr<Server> server;
  int port = 0;
  std::string token;

  void serve(ServerOptions options) {
    loop.publish();
    server = std::make_unique<Server>(loop, std::move(options));
    ASSERT_TRUE(server->bind());
    port = server->port();
    token = server->token();
    server->start();
  }
  void shut() {
    if (server) server->stop();
  }
};

}  // namespace sky::test
