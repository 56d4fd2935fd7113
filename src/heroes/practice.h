#pragma once
// The training hall: five disciplines levelled with gold or the training item; every level
// raises one total of every hero record at once.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/change_mark.h"
#include "core/window_base.h"

struct PracticeClass;

class PracticeInfoWin : public sky::WindowBase {
 public:
  static constexpr int TrainingItem = 2048;
  static constexpr int MaxLevel = 25;

  explicit PracticeInfoWin(InstanceManager& im);
  ~PracticeInfoWin() override;
  // Fresh records of the practice table, by name (a new game).
  void CreatePracticeDict();
  void Show();
  void Hide();
  void UpdateShow(const std::shared_ptr<PracticeClass>& pc);
  void UseGold(int n);
  void UseProp();
  void UpdateLevel();
  void AddPraticeProperty(const PracticeClass& pc);

  std::map<std::string, std::shared_ptr<PracticeClass>> SavePracticeClassDict;
  std::shared_ptr<PracticeClass> CurrentPc;
  sky::ChangeMark practiceChanged;

  sky::Widget& TabTrans;
  sky::Widget& NameText;
  sky::Widget& ExpText;
  sky::Widget& ExpSlider;
  sky::Widget& TitleText;
  sky::Widget& InformationText;
  sky::Widget& ConsumeText;
  sky::Widget& GlodText;
  sky::Widget& PropText;
  sky::Widget& ValueText;
  sky::Widget& LevelsText;
  sky::Widget& Learn1Btn;
  sky::Widget& Learn10Btn;
  sky::Widget& UsePropBtn;
  sky::Widget& CloseBtn;

 private:
  void write_levels();
  void write_exp();
  void refuse_at_cap();
  int held_items() const;
  std::vector<std::pair<sky::Widget*, std::string>> tabs_;  // toggle, discipline name
};
