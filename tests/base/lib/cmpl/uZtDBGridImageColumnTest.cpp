// The framework DB grid's image column on a grid that has no data yet.
#include "base/lib/cmpl/uZtDBGrid.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxImageList.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"

namespace {

// Given both an image list and an image field, a grid without a data
// source lays out as a grid without data does: the indicator fixed and
// one column beside it (the image column), with no error; the image
// column goes again with the images.
TEST(ZtDBGridImageColumnWithoutData, LaysOutAsAGridWithoutData) {
  vcl::UseHeadlessBackend();
  vcl::TCustomImageList images;
  images.SetSize(12, 12);
  vcl::TBitmap picture;
  picture.SetSize(12, 12);
  images.Add(&picture, nullptr);
  const std::unique_ptr<vcl::TForm, void (*)(vcl::TForm*)> form(rtl::NewObject<vcl::TForm>(nullptr),
                                                                [](vcl::TForm* f) { rtl::FreeObject(f); });
  form->SetBounds(0, 0, 300, 200);
  auto* grid = new zt::TZtDBGrid(form.get());
  grid->SetParent(form.get());
  grid->SetBounds(0, 0, 280, 150);
  const rtl::Integer fixed = grid->FixedCols();
  EXPECT_NO_THROW(grid->SetImageFieldName(u"OBRAZOK"));
  EXPECT_NO_THROW(grid->SetImages(&images));
  ASSERT_NE(grid->ImageColumn(), nullptr);
  EXPECT_EQ(grid->ColCount(), 2);
  EXPECT_EQ(grid->FixedCols(), fixed);
  form->Show();
  vcl::Application->ProcessMessages();
  vcl::TBitmap shown;
  shown.SetSize(grid->Width(), grid->Height());
  EXPECT_NO_THROW(grid->PaintTo(shown.Canvas()->Handle(), 0, 0));
  grid->SetImages(nullptr);
  EXPECT_EQ(grid->ImageColumn(), nullptr);
}

}  // namespace
