/*
 * Makes the frame tests' document, view and main frame creatable from their run-time classes, and
 * routes menu commands to the view's and frame's handlers.
 */
#include "FrameFixture.h"

namespace frame_test {

IMPLEMENT_DYNCREATE(CVolumeDoc, CDocument)
IMPLEMENT_DYNCREATE(CVolumeView, CView)
IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CVolumeView, CView)
ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
ON_WM_CREATE()
ON_COMMAND(ID_FILE_NEW, OnFileNew)
ON_COMMAND(ID_VOLUME_MOUNT, OnMount)
ON_UPDATE_COMMAND_UI(ID_VOLUME_MOUNT, OnUpdateMount)
END_MESSAGE_MAP()

} // namespace frame_test
