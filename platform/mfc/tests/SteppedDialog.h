// A dialog a test drives as a person would: one step per turn of the dialog's own loop, the
// first once the dialog is up (StartSteps from OnInitDialog), each next one posted after the
// one before ran.
#pragma once

#include <afxwin.h>

#include <functional>
#include <vector>

namespace mfc_test {

class CSteppedDialog : public CDialog {
public:
    using Step = std::function<void(CDialog &)>;
    std::vector<Step> steps;

    explicit CSteppedDialog(UINT nIDTemplate) : CDialog(nIDTemplate) {}

protected:
    static constexpr UINT step_message = WM_APP + 30;

    void StartSteps() { PostMessage(step_message); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != step_message)
            return CDialog::WindowProc(message, wParam, lParam);
        if (!steps.empty()) {
            Step step = steps.front();
            steps.erase(steps.begin());
            step(*this);
            PostMessage(step_message);
        }
        return 0;
    }
};

} // namespace mfc_test
