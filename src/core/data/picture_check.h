#pragma once
#include <string>
#include <vector>

class GameDictionary;

namespace sky {

// The picture names the tables and scene files give, each checked against data/pictures.json
// (the list of pictures the client has). One message per name without an entry, naming the
// file, the row or key and the field it came from. A missing or unreadable list is one message.
std::vector<std::string> check_pictures(const GameDictionary& dict, const std::string& data_dir);
}  // namespace sky
