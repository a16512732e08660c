// The message box and the common dialogs as forms, answered by the scripted
// responder: buttons and results of the MB_ flags, Esc and the close box,
// the activation hook that renames buttons, the log; file names resolved
// and checked by the file dialogs, typed folders checked by the folder
// browser, and a host that answers the dialogs itself.
#include "platform/vcl/VclDialogs.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "TestSupport.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclResponder.h"
#include "platform/vcl/VclTestSupport.h"

namespace {

using namespace vcl;

// Runs the message box, the file dialogs and the folder browser without a user. A test queues
// steps on a TScriptedResponder, installs it and only then makes the modal call, which returns
// once the steps have closed the dialog. The steps run inside that call, so whatever they read
// from the open dialog goes into locals captured by reference and is checked after it returns. The
// result, the name or folder handed back and the message box log are then compared. The tests
// share the fixture's scratch folder, which holds an empty folder "sub" and a file "old.txt" at
// the start of each one.
class DialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseHeadlessBackend();
    // Several tests check the exact size of the log, so boxes left from an earlier test must not
    // be counted.
    ClearMessageBoxLog();
    // The process id keeps test processes running at the same time out of each other's folder; a
    // leftover folder with the same id is removed before use.
    Dir = testing::TempDir() + "vcl_dialogs_" + std::to_string(::getpid());
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directories(Dir + "/sub");
    std::ofstream(Dir + "/old.txt") << "x";
  }
  void TearDown() override {
    std::filesystem::remove_all(Dir);
    Application->ProcessMessages();
  }
  // `rest` is appended as it is, so it needs its own leading slash: D("/sub") is the folder "sub"
  // inside Dir.
  String D(const std::string& rest = "") const { return rtl::Utf8ToString(Dir + rest); }

  // As a member it is constructed before SetUp and destroyed after TearDown, so it covers the
  // whole test. A test that needs the opposite nests a scope with false, as the host test does.
  vcltest::TInteractiveScope Interactive{true};
  std::string Dir;
};

TEST_F(DialogsTest, TheMessageBoxHasTheButtonsOfItsFlags) {
  struct TCase {
    Cardinal Flags;
    std::vector<Integer> Ids;
    Integer Default;  // the id Enter answers
    Integer Escape;   // the id Esc answers; 0: Esc does nothing
  };
  const TCase cases[] = {
      {MB_OK, {IDOK}, IDOK, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE, 0},
      {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, IDYES, IDCANCEL},
      {MB_YESNO | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO, 0},
      {MB_RETRYCANCEL | MB_DEFBUTTON4, {IDRETRY, IDCANCEL}, IDRETRY, IDCANCEL},  // beyond the buttons: the first
      {MB_CANCELTRYCONTINUE | MB_HELP, {IDCANCEL, IDTRYAGAIN, IDCONTINUE, IDHELP}, IDCANCEL, IDCANCEL},
  };
  for (const TCase& c : cases) {
    std::vector<Integer> ids;
    TScriptedResponder enter;
    // Probes every id from IDOK to IDCONTINUE while the box is open, so a button too many is found
    // as well as a missing one. Enter then closes the box with its default button.
    enter.Do(u"buttons", [&](TCustomForm* f) {
           for (Integer id = IDOK; id <= IDCONTINUE; ++id)
             if (GetDlgItem(f->Handle(), id)) ids.push_back(id);
         })
        .Key(u"Enter");
    enter.Install();
    EXPECT_EQ(MessageBox(0, u"Text", u"Box", c.Flags), c.Default) << std::hex << c.Flags;
    // The probe collects ids in ascending order, while the table lists them in button order. With
    // MB_CANCELTRYCONTINUE | MB_HELP the table has 2, 10, 11, 9 and the probe finds 2, 9, 10, 11,
    // so a copy is sorted before comparing.
    std::vector<Integer> expected = c.Ids;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ids, expected) << std::hex << c.Flags;
    enter.Uninstall();

    for (const char16_t* way : {u"key Esc", u"close"}) {
      TScriptedResponder esc;
      esc.Load(way);
      // The extra answer is the first button, not the default: for MB_YESNO | MB_DEFBUTTON2 the
      // call must return IDYES, although Enter would give IDNO. Had Esc closed the box, this step
      // would be left over and the Finished check below would catch it.
      if (c.Escape == 0) esc.Answer(c.Ids.front());  // Esc did nothing: a button is needed
      esc.Install();
      EXPECT_EQ(MessageBox(0, u"Text", u"Box", c.Flags), c.Escape ? c.Escape : c.Ids.front())
          << std::hex << c.Flags << " " << U8(way);
      EXPECT_TRUE(esc.Finished());
    }
  }
}

TEST_F(DialogsTest, TheActivationHookRenamesTheButtonsAndEveryBoxIsLogged) {
  auto* owner = new TForm;
  // Shown before the hook is set, so that activating the owner cannot use up the hook, which
  // removes itself at the first activation it sees.
  owner->Show();
  HHOOK hook = 0;
  std::vector<String> captions;
  // The lambda reads `hook` by reference, because the handle is assigned only after
  // SetWindowsHookEx returns. It runs later, when the box is activated, and by then the handle is
  // there to unhook.
  hook = SetWindowsHookEx(WH_CBT, [&](Integer code, WPARAM w, LPARAM l) {
    if (code == HCBT_ACTIVATE) {
      SetDlgItemText(HWND(w), IDYES, u"Áno");
      SetDlgItemText(HWND(w), IDNO, u"Áno všetko");
      SetDlgItemText(HWND(w), IDCANCEL, u"Prerušiť");
      EXPECT_TRUE(UnhookWindowsHookEx(hook));
    }
    return CallNextHookEx(hook, code, w, l);
  });
  ASSERT_NE(hook, 0u);
  // A failed ASSERT leaves the test early, and a hook still set would then refer to locals that
  // are gone. This guard is declared after `hook`, so it is destroyed before it. On the normal
  // path the hook is already removed and the second call just returns false.
  struct TUnhookAtEnd {
    HHOOK& Hook;
    ~TUnhookAtEnd() { UnhookWindowsHookEx(Hook); }
  } unhookAtEnd{hook};
  TScriptedResponder r;
  r.Expect(u"Otázka")
      .Do(u"captions",
          [&](TCustomForm* f) {
            for (Integer id : {IDYES, IDNO, IDCANCEL}) captions.push_back(GetDlgItemText(f->Handle(), id));
          })
      .Answer(IDNO);
  r.Install();
  EXPECT_EQ(MessageBox(owner->Handle(), u"Prepísať?", u"Otázka", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(captions, (std::vector<String>{u"Áno", u"Áno všetko", u"Prerušiť"}));
  EXPECT_FALSE(UnhookWindowsHookEx(hook)) << "the hook removed itself";
  EXPECT_EQ(GetActiveWindow(), owner->Handle()) << "the owner is active again";

  const std::vector<TMessageBoxRecord> log = MessageBoxLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].Owner, owner->Handle());
  EXPECT_EQ(log[0].Caption, u"Otázka");
  EXPECT_EQ(log[0].Text, u"Prepísať?");
  EXPECT_EQ(log[0].Flags, MB_YESNOCANCEL | MB_ICONQUESTION);
  EXPECT_EQ(log[0].Result, IDNO);
  rtl::FreeObject(owner);
}

TEST_F(DialogsTest, TheSaveDialogCompletesAndChecksTheName) {
  TSaveDialog dialog;
  dialog.SetFilter(u"Text (*.txt)|*.txt|Všetky|*.*");
  dialog.SetDefaultExt(u"txt");
  dialog.SetInitialDir(D());
  dialog.SetOptions({ofOverwritePrompt, ofHideReadOnly});
  TScriptedResponder r;
  // Three boxes come up in turn. "missing/x" gives the first; "old" becomes "old.txt", which
  // exists, and No returns to the dialog; "old" again, now under the second filter, still gets the
  // default extension and is asked about once more, and Yes ends the dialog.
  r.Expect(u"Uložiť ako")
      .File(u"missing/x")  // no such folder: a box, the dialog stays
      .Expect(u"Uložiť ako")
      .Answer(IDOK)
      .Expect(u"Uložiť ako")
      .File(u"old")  // exists once the extension is added: asked, No keeps the dialog
      .Answer(IDNO)
      .Pick(u"FileType", u"Všetky")
      .File(u"old")
      .Answer(IDYES);
  r.Install();
  EXPECT_TRUE(dialog.Execute());
  EXPECT_TRUE(r.Finished());
  EXPECT_EQ(dialog.FileName(), D("/old.txt"));
  // Filters count from 1, so "Všetky", the second label and mask pair, is 2.
  EXPECT_EQ(dialog.FilterIndex(), 2);
  const std::vector<TMessageBoxRecord> log = MessageBoxLog();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].Text, u"Cesta " + D("/missing") + u" neexistuje.\r\nSkontrolujte, či je zadaná správne.");
  EXPECT_EQ(log[1].Text, u"Súbor " + D("/old.txt") + u" už existuje.\r\nChcete ho nahradiť?");

  // Cancel leaves the name as it was.
  TScriptedResponder cancel;
  // The same dialog object is run again, so the name that must survive is the one taken by the
  // first run.
  cancel.Cancel();
  cancel.Install();
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), D("/old.txt"));
}

TEST_F(DialogsTest, TheOpenDialogWantsAnExistingFileAndEntersFolders) {
  TOpenDialog dialog;
  dialog.SetTitle(u"Výpis");
  dialog.SetFileName(D("/nothing.txt"));  // the folder of the name is where it starts
  dialog.SetOptions({ofFileMustExist});
  TScriptedResponder r;
  // The start name is split: its folder becomes the folder shown and only "nothing.txt" stands in
  // the edit. Taking it unchanged brings up the box, since the file must exist. After "sub" is
  // entered, "../old.txt" is resolved from there and leads back to the file made in SetUp.
  r.Expect(u"Výpis")
      .Do(u"start", [](TCustomForm* f) { EXPECT_EQ(FindControlByPath(static_cast<TWinControl*>(f), u"FileName")->Text(), u"nothing.txt"); })
      .File(u"nothing.txt")
      .Answer(IDOK)
      .File(u"sub")  // a folder: the dialog goes there
      .File(u"../old.txt");
  r.Install();
  // An exception thrown out of the modal call is turned into a failure that prints the responder's
  // transcript, which shows how far the script got.
  try {
    EXPECT_TRUE(dialog.Execute());
  } catch (const rtl::Exception& e) {
    std::string t;
    for (const String& line : r.Transcript()) t += U8(line) + "\n";
    FAIL() << Msg(e) << "\n" << t;
  }
  // The result is the folder shown joined with the typed text; the ".." is kept and not folded
  // away.
  EXPECT_EQ(dialog.FileName(), D("/sub/../old.txt"));
  ASSERT_EQ(MessageBoxLog().size(), 1u);
  EXPECT_EQ(MessageBoxLog()[0].Text,
            u"Súbor " + D("/nothing.txt") + u" sa nenašiel.\r\nSkontrolujte, či je názov zadaný správne.");
}

TEST_F(DialogsTest, TheFolderBrowserValidatesTypedFolders) {
  String folder = D("/gone");  // does not exist: the browser starts empty
  TScriptedResponder r;
  r.Expect(u"FolderDialog")
      .Do(u"start", [](TCustomForm* f) { EXPECT_EQ(static_cast<TFolderDialogForm*>(f)->FolderEdit()->Text(), u""); })
      .Folder(D("/nowhere"))
      .Expect(u"MessageBox")
      .Answer(IDOK)
      .Expect(u"FolderDialog")
      .Folder(D("/sub/"));
  r.Install();
  EXPECT_TRUE(SelectDirectory(u"Zložka", u"", folder, {sdNewUI, sdShowEdit, sdValidateDir}));
  // The folder was typed as "/sub/" and comes back without its trailing slash.
  EXPECT_EQ(folder, D("/sub"));
  ASSERT_EQ(MessageBoxLog().size(), 1u);
  EXPECT_EQ(MessageBoxLog()[0].Text, u"Priečinok " + D("/nowhere") + u" neexistuje.");
  // Without validation a typed folder is taken as it is; cancelling keeps
  // the caller's folder.
  TScriptedResponder r2;
  // One script serves two calls: the folder step ends the first SelectDirectory, the cancel step
  // the second.
  r2.Folder(D("/new")).Cancel();
  r2.Install();
  EXPECT_TRUE(SelectDirectory(u"Zložka", u"", folder));
  EXPECT_EQ(folder, D("/new"));
  EXPECT_FALSE(SelectDirectory(u"Zložka", u"", folder));
  EXPECT_EQ(folder, D("/new"));
}

TEST_F(DialogsTest, AHostMayAnswerTheDialogsItself) {
  std::vector<TFileDialogRequest> asked;
  // The handler gets the request by reference, and what it writes there becomes the dialog's
  // result. Returning true means the name was taken, while nullopt passes the request on to the
  // built-in dialog. The copy is stored before any change, so `asked` keeps what the dialog sent.
  const TFileDialogHandler old = SetFileDialogHandler([&](TFileDialogRequest& request) -> std::optional<bool> {
    asked.push_back(request);
    if (request.Kind == TFileDialogKind::Folder) return std::nullopt;  // shown after all
    request.FileName = u"/host/chosen.csv";
    request.FilterIndex = 3;
    return true;
  });
  TSaveDialog save;
  save.SetTitle(u"Export");
  save.SetDefaultExt(u"csv");
  EXPECT_TRUE(save.Execute(0));
  EXPECT_EQ(save.FileName(), u"/host/chosen.csv");
  EXPECT_EQ(save.FilterIndex(), 3);
  {
    // The handler declines folder requests, so this call goes on to the built-in browser, which
    // throws when nobody is there to answer.
    vcltest::TInteractiveScope off(false);
    String folder;
    EXPECT_THROW(SelectDirectory(u"Priečinok", u"", folder), rtl::Exception) << "no user to show it to";
  }
  // The handler refers to the local `asked`, so the old one is put back before the ASSERT below
  // can leave the test.
  SetFileDialogHandler(old);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].Kind, TFileDialogKind::Save);
  EXPECT_EQ(asked[0].Title, u"Export");
  EXPECT_EQ(asked[0].DefaultExt, u"csv");
  EXPECT_EQ(asked[1].Kind, TFileDialogKind::Folder);
}

// The rows of the file dialog's list, as shown.
std::vector<String> ListedRows(TCustomForm* f) {
  std::vector<String> rows;
  // The cast is unchecked: call this only from a step that runs while the file dialog is up. The
  // same holds for FocusRow.
  TListItems* items = static_cast<TFileDialogForm*>(f)->FileList()->Items();
  for (Integer i = 0; i < items->Count(); ++i) rows.push_back(items->Item(i)->Caption());
  return rows;
}

// Selects and focuses the row with `caption` in the file dialog's list.
void FocusRow(TCustomForm* f, StringView caption) {
  TListView* list = static_cast<TFileDialogForm*>(f)->FileList();
  // The list needs the focus as well as the selection, because the Enter key that follows in the
  // script must reach the list and not the name edit.
  list->SetFocus();
  for (Integer i = 0; i < list->Items()->Count(); ++i)
    if (list->Items()->Item(i)->Caption() == caption) {
      list->SetItemIndex(i);
      return;
    }
  // This records a failure but does not stop the script, so the steps after it still run.
  ADD_FAILURE() << "no row " << U8(caption);
}

TEST_F(DialogsTest, TheFileListShowsFoldersThenTheFilesOfTheChosenType) {
  // Odd names are listed as they are, a name that is not UTF-8 with its
  // bytes kept (each as the lone surrogate of its value); hidden ones and
  // links leading nowhere are not.
  for (const char* name : {"a b.csv", "-dash.csv", "B.CSV", ".hidden.csv", "\xff\xfe.csv", "z.txt"})
    std::ofstream(Dir + "/" + name) << "x";
  std::filesystem::create_directory_symlink(Dir + "/sub", Dir + "/link");
  std::filesystem::create_symlink(Dir + "/gone", Dir + "/dangling.csv");
  std::ofstream(Dir + "/sub/inner.csv") << "y";
  TOpenDialog dialog;
  dialog.SetFilter(u"Výpisy (*.csv)|*.csv|Všetky súbory|*.*");
  dialog.SetInitialDir(D());
  dialog.SetOptions({ofFileMustExist});
  std::vector<std::vector<String>> seen;
  const auto look = [&](TCustomForm* f) { seen.push_back(ListedRows(f)); };
  TScriptedResponder r;
  r.Expect(u"FileDialog")
      .Do(u"look", look)
      .Pick(u"FileType", u"Všetky súbory")
      .Do(u"look", look)
      .Do(u"into sub", [](TCustomForm* f) { FocusRow(f, u"sub/"); })
      .Key(u"Enter")  // a folder of the list: the dialog goes into it
      .Do(u"look", look)
      .Do(u"up", [](TCustomForm* f) { FocusRow(f, u"../"); })
      .Key(u"Enter")
      .Do(u"pick", [](TCustomForm* f) { FocusRow(f, u"-dash.csv"); })
      .Key(u"Enter");  // a file of the list: taken
  r.Install();
  ASSERT_TRUE(dialog.Execute());
  EXPECT_TRUE(r.Finished());
  // Going down through "sub/" and up through "../" in the list leaves a plain path, unlike a ".."
  // typed into the name.
  EXPECT_EQ(dialog.FileName(), D("/-dash.csv"));
  EXPECT_EQ(dialog.FilterIndex(), 2);
  ASSERT_EQ(seen.size(), 3u);
  // The parent row comes first, then folders, with a link to a folder among them, then files. Case
  // is ignored both by the mask, as "*.csv" lets "B.CSV" in, and by the order, as "a b.csv"
  // precedes it. The bytes FF and FE appear as DCFF and DCFE.
  EXPECT_EQ(seen[0], (std::vector<String>{u"../", u"link/", u"sub/", u"-dash.csv", u"a b.csv", u"B.CSV",
                                          u"\xDCFF\xDCFE.csv"}));
  EXPECT_EQ(seen[1], (std::vector<String>{u"../", u"link/", u"sub/", u"-dash.csv", u"a b.csv", u"B.CSV",
                                          u"old.txt", u"z.txt", u"\xDCFF\xDCFE.csv"}));
  EXPECT_EQ(seen[2], (std::vector<String>{u"../", u"inner.csv"}));
}

TEST_F(DialogsTest, TheFolderEditGoesWhereItIsToldAndAMissingStartFolderShowsNothing) {
  TOpenDialog dialog;
  dialog.SetInitialDir(D("/gone"));
  String startFolder;
  std::vector<String> startRows, subRows;
  TScriptedResponder r;
  // The missing start folder stays in the folder edit but gives no rows, not even "../". Entering
  // "/nowhere" there brings up the only box. "/sub" is then entered, and "inner.txt" is taken
  // although no such file was made, as this dialog does not set ofFileMustExist.
  r.Expect(u"FileDialog")
      .Do(u"start",
          [&](TCustomForm* f) {
            startFolder = static_cast<TFileDialogForm*>(f)->FolderEdit()->Text();
            startRows = ListedRows(f);
          })
      .Click(u"Folder")
      .SetText(u"Folder", D("/nowhere"))
      .Key(u"Enter")  // no such folder: a box, the dialog stays where it was
      .Expect(u"MessageBox")
      .Answer(IDOK)
      .Expect(u"FileDialog")
      .SetText(u"Folder", D("/sub"))
      .Key(u"Enter")
      .Do(u"look", [&](TCustomForm* f) { subRows = ListedRows(f); })
      .File(u"inner.txt");  // names are taken relative to the folder shown
  r.Install();
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(startFolder, D("/gone"));
  EXPECT_TRUE(startRows.empty());
  EXPECT_EQ(subRows, std::vector<String>{u"../"});
  EXPECT_EQ(dialog.FileName(), D("/sub/inner.txt"));
  ASSERT_EQ(MessageBoxLog().size(), 1u);
  EXPECT_EQ(MessageBoxLog()[0].Text, u"Cesta " + D("/nowhere") + u" neexistuje.\r\nSkontrolujte, či je zadaná správne.");
}

TEST_F(DialogsTest, TheFolderTreeOpensAtTheStartFolderAndFollowsTheSelection) {
  std::filesystem::create_directories(Dir + "/sub/deeper");
  std::filesystem::create_directories(Dir + "/sub/.secret");
  std::filesystem::create_directories(Dir + "/sub/Alfa");
  String folder = D("/sub");
  std::vector<String> children;
  String selected, typed;
  TScriptedResponder r;
  r.Expect(u"FolderDialog")
      .Do(u"look",
          [&](TCustomForm* f) {
            TTreeView* tree = static_cast<TFolderDialogForm*>(f)->FolderTree();
            ASSERT_NE(tree->Selected(), nullptr);
            selected = TFolderDialogForm::PathOf(tree->Selected());
            typed = static_cast<TFolderDialogForm*>(f)->FolderEdit()->Text();
            // The node is opened before its children are read, and it has to stay open: the Down
            // key later in the script steps from "sub" to its first visible child.
            tree->Selected()->Expand(false);
            for (TTreeNode* n = tree->Selected()->GetFirstChild(); n; n = n->GetNextSibling())
              children.push_back(n->Text());
            tree->SetFocus();
          })
      .Key(u"Down")  // the first child, "Alfa"
      .Key(u"Enter");
  r.Install();
  ASSERT_TRUE(SelectDirectory(u"Vyberte priečinok:", u"", folder));
  EXPECT_EQ(selected, D("/sub"));
  EXPECT_EQ(typed, D("/sub"));
  // ".secret" is left out because hidden folders are not listed.
  EXPECT_EQ(children, (std::vector<String>{u"Alfa", u"deeper"}));
  EXPECT_EQ(folder, D("/sub/Alfa"));
}

}  // namespace
