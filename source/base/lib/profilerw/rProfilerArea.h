// The area helpers the profiler viewer works with and the base of their
// detail forms.
//
// `TZtProfilerAreaFrame` is the base of every registered area helper: on top
// of the code, full name, captions and colours of `TZtProfilerArea` it names
// the class of the area's detail form and creates that form for a handler
// frame (`IZtProfilerAreaFrame`).
//
// `TZtProfilerAreaForm` is a form used as a frame: its content lives on the
// panel `pnFrame`, which the handler frame docks into its detail panel
// (`DockTo`); the form's own window is never shown. The base shows the text
// "No detail available."; areas with a detail of their own put their
// controls on `pnFrame` and fill them in `DoUpdateData`.
//
// Used on the thread that owns the viewer's windows.
#pragma once

#include "platform/vcl/VclForms.h"
#include "zt/profilere/iProfiler.h"
#include "zt/profilere/uProfilerArea.h"

namespace zt {

class TZCLPanel;
class TZCLLabel;
class TZtSynEdit;
class TZtProfilerAreaForm;
class TZtPersistCustomDescriptor;

inline constexpr char16_t SZtProfilerNoDetail[] = u"No detail available.";

// A colour 0x00BBGGRR from its red, green and blue parts.
constexpr Integer ZtProfilerRGB(Byte aRed, Byte aGreen, Byte aBlue) {
  return Integer(Cardinal(aRed) | (Cardinal(aGreen) << 8) | (Cardinal(aBlue) << 16));
}

// Opens `aDesc` read-only under the class whose packed GUID is `aPackedGuid`.
// A text that is no packed GUID unpacks to the null GUID, which names no
// class: false, without asking the repository (a descriptor "opened" under
// the null GUID would keep the data of its last class).
bool ZtProfilerOpenClass(TZtPersistCustomDescriptor& aDesc, StringView aPackedGuid);

struct IZtProfilerAreaFrame : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{3015C73B-2C28-4F9A-8261-6AE942500DED}");
  // The area's detail form, owned by `aOwner`.
  virtual TZtProfilerAreaForm* CreateFrameForm(vcl::TComponent* aOwner) = 0;
};

using TZtProfilerAreaFormClass = vcl::TClassOf<TZtProfilerAreaForm>;

class TZtProfilerAreaFrame : public TZtProfilerArea, public virtual IZtProfilerAreaFrame {
 public:
  ZT_INTERFACE_TABLE(TZtProfilerArea, IZtProfilerAreaFrame)
  using TZtProfilerArea::TZtProfilerArea;

  // Constructs `GetFormClass` with `aOwner`, hands it this helper as its
  // `ProfilerArea` and runs its `InitFrameForm`.
  TZtProfilerAreaForm* CreateFrameForm(vcl::TComponent* aOwner) override;

 protected:
  // The class of the detail form: the base form unless overridden.
  virtual TZtProfilerAreaFormClass GetFormClass();
};

class TZtProfilerAreaForm : public vcl::TForm {
  VCL_CLASS(TZtProfilerAreaForm, vcl::TForm)
 public:
  explicit TZtProfilerAreaForm(vcl::TComponent* aOwner = nullptr);
  ~TZtProfilerAreaForm() override;

  TZCLPanel* pnFrame = nullptr;
  TZCLLabel* lblDescription = nullptr;

  void SetProfilerArea(IZtProfilerAreaFrame* aValue) { fProfilerArea = aValue; }
  IPtr<IZtProfilerAreaFrame> ProfilerArea() const { return fProfilerArea; }
  // The control `pnFrame` lies on; setting it moves `pnFrame` there and
  // drops the form's own window.
  vcl::TWinControl* DockTo() const;
  void SetDockTo(vcl::TWinControl* aValue);

  // Prepares a new form once `ProfilerArea` is set.
  virtual void InitFrameForm() {}
  // The control the frame's detail label leads to (none in the base).
  virtual vcl::TWinControl* GetFocusControl() { return nullptr; }

  void ActivateFrameForm();
  void DeactivateFrameForm();
  // Shows the detail of one method; a nil argument is an assertion failure.
  void UpdateData(IZtMethodStatistics* aStatistics);

 protected:
  virtual void DoUpdateData(IZtMethodStatistics* /*aStatistics*/) {}
  // A new panel of the form, named `aName`, without caption or bevel,
  // filling `aParent`.
  TZCLPanel* NewClientPanel(StringView aName, vcl::TWinControl* aParent);
  // A new code editor of the form, named "synText", without border,
  // filling `aParent`, in Courier New of `aFontSize` points with line
  // numbers: a detail's text.
  TZtSynEdit* NewTextView(vcl::TWinControl* aParent, Integer aFontSize);

 private:
  IPtr<IZtProfilerAreaFrame> fProfilerArea;
};

}  // namespace zt
