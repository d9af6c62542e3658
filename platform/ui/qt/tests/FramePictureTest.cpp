// A framework frame with its toolbar, status bar and docking bar as Qt shows it: the buttons'
// pictures where the toolbar lays them, the prompt in the status bar, the docking bar's title,
// and a button's tip shown by the toolbar's peer.
#include "BackedWindowFixture.h"
#include "FrameFixture.h"

#include "ui/qt/WindowBacking.h"

#include <QHelpEvent>
#include <QImage>
#include <QToolTip>

#include <afxcmn.h>

#include <unistd.h>

#include <filesystem>
#include <vector>

namespace ui_qt_test {
namespace {

using frame_test::CMainFrame;
using frame_test::CVolumeView;

class FramePicture : public BackedWindowTest {
protected:
    void SetUp() override
    {
        BackedWindowTest::SetUp();
        CMainFrame::with_bars = true;
        CMainFrame::mount_enabled = true;
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(CVolumeView);
        frame_ = new CMainFrame;
        ASSERT_TRUE(frame_->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context));
        frame_->SetWindowPos(nullptr, 40, 40, 640, 400, SWP_NOZORDER);
        frame_->InitialUpdateFrame(nullptr, TRUE);
        frame_->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
        pump();
    }

    void TearDown() override
    {
        if (frame_ && ::IsWindow(frame_->m_hWnd))
            frame_->DestroyWindow();
        BackedWindowTest::TearDown();
    }

    // The frame as a picture, read back: its menu bar above its client area.
    QImage picture()
    {
        // Each test runs as a process of its own, side by side with the others.
        auto path = std::filesystem::temp_directory_path() / ("korvana-frame-picture-" + std::to_string(::getpid()) + ".png");
        EXPECT_TRUE(ui::qt::save_window_png(frame_->m_hWnd, path.string()));
        QImage image(QString::fromStdString(path.string()));
        std::filesystem::remove(path);
        RECT client{};
        ::GetClientRect(frame_->m_hWnd, &client);
        client_origin_ = QPoint(image.width() - client.right, image.height() - client.bottom);
        return image;
    }

    // A point of a bar's client area in the picture.
    QPoint in_frame(HWND bar, POINT point)
    {
        ::MapWindowPoints(bar, frame_->m_hWnd, &point, 1);
        return client_origin_ + QPoint(point.x, point.y);
    }

    QPoint client_origin_;

    CMainFrame *frame_ = nullptr;
};

QColor face()
{
    COLORREF colour = GetSysColor(COLOR_BTNFACE);
    return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

// Whether any pixel of the area differs from the face colour: something is drawn there.
bool drawn_in(const QImage &image, QRect area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y).rgb() != face().rgb())
                return true;
    return false;
}

TEST_F(FramePicture, TheButtonsPicturesTheBarsAndTheirTextAreDrawn)
{
    frame_->SetMessageText("Mounting volume");
    pump();
    QImage image = picture();
    ASSERT_FALSE(image.isNull());
    RECT client{};
    ::GetClientRect(frame_->m_hWnd, &client);
    ASSERT_GE(image.width(), client.right);

    // The first button's picture, a blue square, lies in the middle of its 23 x 22 button.
    CRect first;
    frame_->m_wndToolBar.GetItemRect(0, first);
    QPoint blue = in_frame(frame_->m_wndToolBar.m_hWnd, first.CenterPoint());
    EXPECT_EQ(image.pixelColor(blue).name().toStdString(), QColor(0x20, 0x60, 0xC0).name().toStdString());
    // The third picture, a green disc, belongs to the button after the separator.
    CRect mount;
    frame_->m_wndToolBar.GetItemRect(3, mount);
    EXPECT_EQ(image.pixelColor(in_frame(frame_->m_wndToolBar.m_hWnd, mount.CenterPoint())).name().toStdString(),
              QColor(0x20, 0xA0, 0x40).name().toStdString());

    CRect message;
    frame_->m_wndStatusBar.GetItemRect(0, message);
    QPoint message_at = in_frame(frame_->m_wndStatusBar.m_hWnd, message.TopLeft());
    EXPECT_TRUE(drawn_in(image, QRect(message_at, QSize(message.Width(), message.Height()))))
        << "the prompt's text";
    CRect caption = frame_->m_wndVolumes.GetCaptionRect();
    QPoint caption_at = in_frame(frame_->m_wndVolumes.m_hWnd, caption.TopLeft());
    EXPECT_TRUE(drawn_in(image, QRect(caption_at, QSize(60, caption.Height())))) << "the docking bar's title";
}

// Four pictures of one colour in a list of the program's.
void fill_list(CImageList &list, COLORREF colour)
{
    ASSERT_TRUE(list.Create(16, 15, ILC_COLOR32, 4, 0));
    std::vector<DWORD> pixels(64 * 15, 0xFF000000u | (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour));
    HBITMAP strip = CreateBitmap(64, 15, 1, 32, pixels.data());
    ASSERT_EQ(ImageList_Add(list, strip, nullptr), 0);
    DeleteObject(strip);
}

TEST_F(FramePicture, ImageListsTakeOverFromTheToolbarsBitmap)
{
    CImageList normal, disabled;
    fill_list(normal, RGB(0xFF, 0x00, 0xFF));
    fill_list(disabled, RGB(0x00, 0xFF, 0xFF));
    CToolBarCtrl &buttons = frame_->m_wndToolBar.GetToolBarCtrl();
    EXPECT_EQ(buttons.SetImageList(&normal), nullptr);
    EXPECT_EQ(buttons.SetDisabledImageList(&disabled), nullptr);
    EXPECT_EQ(buttons.GetImageList(), &normal);
    ASSERT_FALSE(buttons.IsButtonEnabled(ID_VOLUME_DISMOUNT));
    frame_->m_wndToolBar.Invalidate();
    pump();
    QImage image = picture();
    auto middle_of = [&](int index) {
        CRect rect;
        frame_->m_wndToolBar.GetItemRect(index, rect);
        return in_frame(frame_->m_wndToolBar.m_hWnd, rect.CenterPoint());
    };
    EXPECT_EQ(image.pixelColor(middle_of(0)).name().toStdString(), QColor(0xFF, 0x00, 0xFF).name().toStdString());
    EXPECT_EQ(image.pixelColor(middle_of(4)).name().toStdString(), QColor(0x00, 0xFF, 0xFF).name().toStdString()) << "a disabled button";
    buttons.SetImageList(nullptr);
    buttons.SetDisabledImageList(nullptr);
}

TEST_F(FramePicture, RestingOnAButtonShowsItsTip)
{
    CRect open;
    frame_->m_wndToolBar.GetItemRect(1, open);
    QWidget &toolbar = peer(frame_->m_wndToolBar.m_hWnd);
    QPoint at(open.CenterPoint().x, open.CenterPoint().y);
    QHelpEvent asked(QEvent::ToolTip, at, toolbar.mapToGlobal(at));
    QCoreApplication::sendEvent(&toolbar, &asked);
    EXPECT_EQ(QToolTip::text(), "Open");
    QToolTip::hideText();
}

} // namespace
} // namespace ui_qt_test
