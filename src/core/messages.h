#pragma once
// The message box, the gain notices that float up, and the colour of a grade.
#include <string>

#include "core/window_base.h"

class PublicFontColor {
 public:
  // Frame picture of a grade 1-5; empty for any other grade.
  std::string SetIconBg(int tempColor) const;
  // The name wrapped in the grade's colour tag; empty (no name at all) for any other grade.
  std::string SetEquipColor(int tempColor, const std::string& equipName) const;
  std::string SetPropColor(int tempColor, const std::string& propName) const;
  // Shows a picture the way every icon is shown: its resource path, the name the client draws when
  // no picture exists, and the grade's frame.
  void SetIcon(sky::Widget& icon, const std::string& path, const std::string& name, int grade) const;
};

class Tip : public sky::WindowBase {
 public:
  explicit Tip(InstanceManager& im);
  // Shows the box with `str`; a second message replaces the first.
  void ShowContent(const std::string& str);
  void Hide();

  sky::Widget& Content;
  sky::Widget& CloseBtn;
};

// The lasting warning while the save cannot be written; it takes no touches.
class SaveWarning_InfoWin : public sky::WindowBase {
 public:
  explicit SaveWarning_InfoWin(InstanceManager& im);
  // Shown while `writing_ok` is false, gone once a commit succeeds.
  void Refresh(bool writing_ok);
  sky::Widget& WarningText;
};

// One notice cell.
class PromptMessage_InFoGrid {
 public:
  PromptMessage_InFoGrid(InstanceManager& im, sky::Widget& cell);
  void UpdateShowProp(int propId, int count);
  sky::Widget& cell;
  sky::Widget& MessageIcon;
  sky::Widget& MessageContent;

 private:
  InstanceManager& im;
};

class PromptMessage_InFoWin : public sky::WindowBase {
 public:
  explicit PromptMessage_InFoWin(InstanceManager& im);
  // Starts one notice; each runs its own 2 s + 1 s sequence and they stack.
  void ShowMessages(int id, int count);
  void Show();
  void Hide();

  sky::Widget& MessageTrans;
  int MessageId = 0;
  int MessageCount = 0;

 private:
  void UpdateShowMessages();
};
