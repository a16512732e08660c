// The framework list box keeps a multiple selection when its window is
// made again, and is painted through the platform's list-box style hook.
#include "zt/zvcl/uZtListBox.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/styles/StyleHooks.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"

namespace {

using namespace zt;

struct ZtListBoxFormFree {
  void operator()(vcl::TForm* f) const { rtl::FreeObject(f); }
};

TEST(ZtListBox, AMultipleSelectionOutlivesANewWindow) {
  vcl::UseHeadlessBackend();
  std::unique_ptr<vcl::TForm, ZtListBoxFormFree> form(rtl::NewObject<vcl::TForm>(nullptr));
  form->SetBounds(0, 0, 300, 200);
  auto* list = new TZtListBox(form.get());
  list->SetParent(form.get());
  list->SetBounds(0, 0, 200, 150);
  for (const char16_t* item : {u"Banka", u"Účet", u"Platba", u"Avízo", u"Obrat"}) list->Items()->Add(item);
  form->Show();
  const auto selected = [&] {
    std::vector<Integer> out;
    for (Integer i = 0; i < list->Count(); ++i)
      if (list->Selected(i)) out.push_back(i);
    return out;
  };
  // A multi-select list: the same items, also after a second re-creation.
  list->SetMultiSelect(true);
  list->SetSelected(1, true);
  list->SetSelected(3, true);
  for (int round = 0; round < 2; ++round) {
    list->RecreateWnd();
    ASSERT_TRUE(list->HandleAllocated());
    EXPECT_EQ(selected(), (std::vector<Integer>{1, 3})) << round;
  }
  // An item removed meanwhile is not selected out of range.
  list->Items()->Delete(4);
  list->RecreateWnd();
  EXPECT_EQ(selected(), (std::vector<Integer>{1, 3}));
  // Without a selection nothing is selected afterwards.
  list->ClearSelection();
  list->RecreateWnd();
  EXPECT_TRUE(selected().empty());
}

// The unit registers the platform's hook at its start-up and takes it back
// at its clean-up; the test ends with the unit started again, as it found it.
TEST(ZtListBox, ThePlatformsListBoxHookPaintsIt) {
  vcl::TStyleManager::Reset();
  const vcl::TStyleHookClass hook = vcl::StyleHookClass<vcl::TListBoxStyleHook>(u"TListBoxStyleHook");
  EXPECT_EQ(vcl::TStyleManager::StyleHookRegistrations(TZtListBox::StaticClass(), hook), 1);
  EXPECT_EQ(vcl::TStyleManager::HookClassFor(TZtListBox::StaticClass()), hook);
  FinalizeZtListBox();
  EXPECT_EQ(vcl::TStyleManager::StyleHookRegistrations(TZtListBox::StaticClass(), hook), 0);
  EXPECT_EQ(vcl::GetClass(u"TZtListBox"), nullptr);
  InitializeZtListBox();
  EXPECT_EQ(vcl::TStyleManager::StyleHookRegistrations(TZtListBox::StaticClass(), hook), 1);
  EXPECT_EQ(vcl::TStyleManager::HookClassFor(TZtListBox::StaticClass()), hook);
  EXPECT_EQ(vcl::GetClass(u"TZtListBox"), TZtListBox::StaticClass());
  vcl::TStyleManager::Reset();
}

}  // namespace
