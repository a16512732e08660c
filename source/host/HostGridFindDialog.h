// The host's find dialog for the grids, made by the host's object factory
// under the find dialog's class ID: a small modal window over the grid with
// the column to search in and the text to find. Enter finds the next record
// whose value in that column holds the text (ignoring case), from the
// record after the current one on and round from the first, and makes it
// the grid's current record; the window stays open for the next Enter and
// says when nothing was found. Escape closes it.
#pragma once

#include <vector>

#include "base/lib/cmpl/iGridFindDialog.h"
#include "platform/rtl/RtlInterface.h"

#include "platform/vcl/VclForms.h"

namespace vcl {
class TButton;
class TComboBox;
class TDataSet;
class TEdit;
class TLabel;
}  // namespace vcl

namespace zt::host {

inline constexpr char16_t SHostFindCaption[] = u"Hľadanie v zozname";
inline constexpr char16_t SHostFindColumn[] = u"&Stĺpec:";
inline constexpr char16_t SHostFindText[] = u"&Hľadaný text:";
inline constexpr char16_t SHostFindButton[] = u"Hľadať";
inline constexpr char16_t SHostFindClose[] = u"Zavrieť";
inline constexpr char16_t SHostFindNotFound[] = u"Hodnota nebola nájdená.";

// A column the dialog offers: what the list shows and the field searched.
struct THostFindColumn {
  String Caption;
  String FieldName;
};

// Moves `dataSet` to the next record whose display text of `fieldName`
// holds `text` ignoring case: from the record after the current one to the
// last, then from the first up to the current one. False (the data set
// where it was) when none does, the text is empty or there is no such field.
bool HostFindNextRecord(vcl::TDataSet* dataSet, StringView fieldName, StringView text);

// The dialog's window, built in code and shown modally over the grid.
class THostGridFindForm : public vcl::TForm {
  VCL_CLASS(THostGridFindForm, vcl::TForm)
  // `current`: the index of the column chosen first.
  THostGridFindForm(vcl::TDataSet* dataSet, const std::vector<THostFindColumn>& columns, Integer current);
  vcl::TComboBox* ColumnBox() const { return fColumn; }
  vcl::TEdit* TextEdit() const { return fText; }
  // Empty, or why the last Enter found nothing.
  vcl::TLabel* Answer() const { return fAnswer; }

 protected:
  // The text to find has the keyboard once the window shows.
  void DoShow() override;

 private:
  vcl::TLabel* NewLabel(StringView caption, Integer left, Integer top);
  vcl::TButton* NewButton(StringView name, StringView caption, vcl::TModalResult result, Integer left);
  void FindClick(TObject* sender);

  vcl::TDataSet* fDataSet;
  std::vector<THostFindColumn> fColumns;
  vcl::TComboBox* fColumn = nullptr;
  vcl::TEdit* fText = nullptr;
  vcl::TLabel* fAnswer = nullptr;
};

class THostGridFindDialog : public rtl::TInterfacedObject, public virtual IZtGridFindDialog {
 public:
  ZT_INTERFACE_TABLE(rtl::TInterfacedObject, IZtGridFindDialog)
  // The grid's visible columns with a field (the current one chosen), then
  // the fields named in `addFields` (separated by ";").
  void ExecuteDBGridFindDialog(IZtContext* context, TObject* grid, StringView addFields) override;
  void ExecuteMultiGridFindDialog(TObject* grid) override;

 private:
  // Nothing without a data set or a column.
  static void Execute(vcl::TWinControl* grid, vcl::TDataSet* dataSet, const std::vector<THostFindColumn>& columns,
                      Integer current);
};

}  // namespace zt::host
