// The record-count panel on a real X11 display (Xvfb of the test's own),
// driven with xdotool as a person would, in the system look and in the
// framework's style with the style service's own colour files: over a
// paging data set the button fetches count and position when clicked and
// again on Enter, Escape leaves it alone, and a list without records reads
// so; once the list counts itself the panel shows position, total and the
// marked count. The pictures go to the test output folder. Skipped, with
// the reason, without Xvfb or xdotool.
#include <gtest/gtest.h>

#include <string>

#include "base/lib/cmpl/uZtInfoGridPanel.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "zt/zcl/ZclXvfbFormSupport.h"
#include "zt/zcl/uZtButton.h"
#include "zt/zcl/uZtLabel.h"
#include "zt/zcl/uZtPanel.h"

namespace {

using namespace zt;

// The paging data set as the panel's owner answers for it.
struct TInfoPanelXcbSource : rtl::TObject {
  bool Paging = true;
  Integer Count = 500, Position = 12, Asked = 0;
  bool IsPaging() { return Paging; }
  Integer RecordCount() {
    ++Asked;
    return Count;
  }
  Integer RecordPosition() { return Position; }
};

class ZtInfoGridPanelXcb : public zcltest::StyledX11Test {};

TEST_F(ZtInfoGridPanelXcb, TheCountButtonIsClickedAndTheCountsShow) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    UseLook(styled);
    zcltest::TOwned<vcl::TForm> form = zcltest::Make<vcl::TForm>(nullptr);
    const std::string title = styled ? "PocetZaznamovStyled" : "PocetZaznamov";
    form->SetCaption(rtl::Utf8ToString(title));
    form->SetBounds(80, 80, 420, 110);
    auto* panel = new TZtInfoGridPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(10, 30, 269, 25);
    TInfoPanelXcbSource source;
    panel->OnIsPagingDataSet = rtl::MethodOf<&TInfoPanelXcbSource::IsPaging>(&source);
    panel->OnRecordCount = rtl::MethodOf<&TInfoPanelXcbSource::RecordCount>(&source);
    panel->OnRecordPosition = rtl::MethodOf<&TInfoPanelXcbSource::RecordPosition>(&source);
    panel->SetAllCount(500);
    form->Show();
    ASSERT_TRUE(FocusWindow(title));
    ASSERT_TRUE(ShowsOnScreen(form->Handle()));
    TZtButton* button = panel->RecordCountButton();
    ASSERT_TRUE(button->Visible());
    EXPECT_EQ(rtl::StringToUtf8(button->Caption()), "Počet záznamov");
    EXPECT_EQ(source.Asked, 0) << "nothing is fetched before the click";
    const Integer narrow = button->Width();

    // A click fetches count and position; the button grows to its caption.
    const auto middle = [&] { return button->ClientToScreen(vcl::TPoint(button->Width() / 2, button->Height() / 2)); };
    ASSERT_TRUE(ClickAt(middle()));
    ASSERT_TRUE(Until([&] { return source.Asked == 1; }));
    EXPECT_EQ(rtl::StringToUtf8(button->Caption()), "Záznam: 12 z 500");
    EXPECT_GT(button->Width(), narrow);
    EXPECT_EQ(panel->Width(), button->Width());
    vcl::Application->ProcessMessages();
    form->Update();
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png("infopanel-count" + Look(styled)))));

    // Enter on the focused button asks again, Escape does not.
    ASSERT_TRUE(button->Focused());
    source.Position = 13;
    ASSERT_TRUE(Keys({"Return"}));
    ASSERT_TRUE(Until([&] { return source.Asked == 2; }));
    EXPECT_EQ(rtl::StringToUtf8(button->Caption()), "Záznam: 13 z 500");
    ASSERT_TRUE(Keys({"Escape"}));
    vcl::Application->ProcessMessages();
    EXPECT_EQ(source.Asked, 2);
    EXPECT_TRUE(form->Visible());

    // A list without records.
    source.Count = 0;
    ASSERT_TRUE(ClickAt(middle()));
    ASSERT_TRUE(Until([&] { return source.Asked == 3; }));
    EXPECT_EQ(rtl::StringToUtf8(button->Caption()), "Žiadne záznamy");

    // Counting itself again: position, total and the marked count.
    source.Paging = false;
    panel->SetMultiSelect(true);
    panel->SetAllCount(120);
    panel->SetActual(5);
    panel->SetSelectedCount(3);
    EXPECT_TRUE(panel->SummaryPanel()->Visible());
    EXPECT_FALSE(button->Visible());
    EXPECT_EQ(rtl::StringToUtf8(panel->ActualLabel()->Caption()), "5 ");
    EXPECT_EQ(rtl::StringToUtf8(panel->SelectedLabel()->Caption()), "3 ");
    EXPECT_EQ(panel->SelectedPanel()->Left(), panel->SummaryPanel()->Width() + 5);
    vcl::Application->ProcessMessages();
    form->Update();
    EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(Png("infopanel-marked" + Look(styled)))));
    form->Hide();
    vcl::Application->ProcessMessages();
  }
}

}  // namespace
