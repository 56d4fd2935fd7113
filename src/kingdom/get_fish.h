#pragma once
// The fishing window's own fish map, filled by the fish table reader at start.
#include <map>
#include <memory>

struct FishClass;

class GetFish_InfoWin {
 public:
  std::map<int, std::shared_ptr<FishClass>> SaveFishDic;
};
