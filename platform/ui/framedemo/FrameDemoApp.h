// The frame demonstration's application object: it makes the main frame, shows it, and tells
// whoever runs the program (its main, a test) that the frame is up.
#pragma once

#include "DemoFrame.h"

#include <functional>

namespace framedemo {

class CFrameDemoApp : public CWinApp {
public:
    CFrameDemoApp() : CWinApp("Frame Demo") {}

    // Called once the frame is shown, before the message loop runs.
    std::function<void(CDemoFrame &)> m_onReady;

    BOOL InitInstance() override;
};

} // namespace framedemo
