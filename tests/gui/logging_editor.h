// An editor for the toolkit and control tests: it logs each edit bracket as "begin T" or "end T", in
// the order the controls open and close them, and counts its idle calls.
#pragma once

#include <string>
#include <vector>

#include "platform/gui/ceditorinterface.h"

namespace guitest {

class LoggingEditor final : public VSTGUI::CEditorInterface {
  public:
    explicit LoggingEditor(std::vector<std::string>& lines) : log(lines) {}
    void beginEdit(long tag) override { log.push_back("begin " + std::to_string(tag)); }
    void endEdit(long tag) override { log.push_back("end " + std::to_string(tag)); }
    void doIdleStuff() override { ++idleCalls; }
    long getKnobMode() const override { return VSTGUI::kLinearMode; }

    int idleCalls = 0;

  private:
    std::vector<std::string>& log;
};

}  // namespace guitest
