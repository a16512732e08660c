/*
 * Checks how start-up switches are read from a parameter list and how such a list is written to
 * the log with its secrets hidden. The fixture hands its list to ZtSetCmdLineParams, and
 * CmdLineHasOption and CmdLineOptionValue then answer from it, so a list must be installed before
 * they are asked. ZtCmdLineForLog takes its list as an argument and needs none installed.
 */
#include "zt/zcl/aRunConsts.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

using namespace zt;

class CommandLine : public ::testing::Test {
 protected:
  // The address of fParams is what gets installed, so the list has to live in the fixture and not
  // in a local.
  void Params(std::vector<String> params) {
    fParams = std::move(params);
    ZtSetCmdLineParams(&fParams);
  }
  // Withdraws the pointer before fParams is destroyed with the fixture.
  void TearDown() override { ZtSetCmdLineParams(nullptr); }
  std::vector<String> fParams;
};

TEST_F(CommandLine, SwitchesAreFoundWithEveryPrefixAndAnyCase) {
  const struct {
    std::vector<String> Line;
    const char16_t* Name;
    bool Has;
    const char* Value;
  } cases[] = {
      {{u"-ExportDataToOffice=2"}, u"ExportDataToOffice", false, "2"},
      {{u"--exportdatatooffice:2"}, u"ExportDataToOffice", false, "2"},
      {{u"/EXPORTDATATOOFFICE2"}, u"ExportDataToOffice", false, "2"},
      {{u"/nosplash"}, u"NoSplash", true, ""},
      {{u"/nosplash=1"}, u"NoSplash", false, "1"},
      {{u"-", u"nosplash", u"file.txt"}, u"NoSplash", false, ""},
      {{u"x", u"-quiet", u"-quiet=later"}, u"Quiet", true, ""},
      {{u"-run=\"Záloha\"", u"-run=druhá"}, u"Run", false, "\"Záloha\""},
      {{}, u"Help", false, ""},
  };
  for (const auto& c : cases) {
    Params(c.Line);
    // A switch carrying a value does not count as present: /nosplash=1 answers false here and 1 as
    // its value, while a bare /nosplash answers true.
    EXPECT_EQ(CmdLineHasOption(c.Name), c.Has) << U8(c.Name);
    EXPECT_EQ(U8(CmdLineOptionValue(c.Name)), c.Value) << U8(c.Name);
  }
}

TEST_F(CommandLine, TheStartUpLogHidesSecrets) {
  EXPECT_EQ(U8(ZtCmdLineForLog({u"-connection=Firma", u"-loginname=jan", u"-password=tajne", u"/ConnectionPassphrase:x y",
                                u"--apitoken=abc", u"-clientsecret=s", u"-nosplash", u"file.txt"})),
            "-connection=Firma -loginname=jan -password=***** /ConnectionPassphrase:***** --apitoken=***** "
            "-clientsecret=***** -nosplash file.txt");
  EXPECT_EQ(U8(ZtCmdLineForLog({})), "");
  EXPECT_EQ(U8(ZtCmdLineForLog({u"-password"})), "-password");
  // A value glued to its switch is what the readers take as the value, so
  // it is hidden too; a secret word in a value is not a switch.
  const struct {
    const char16_t* param;
    const char* shown;
  } glued[] = {
      {u"-passwordabc", "-password*****"},
      {u"-connectionpassphrasexyz", "-connectionpassphrase*****"},
      {u"/Password:", "/Password:*****"},
      {u"--ApiTokenABC=1", "--ApiToken*****"},
      {u"-run=token", "-run=token"},
      {u"-loginname=password", "-loginname=password"},
  };
  for (const auto& c : glued) EXPECT_EQ(U8(ZtCmdLineForLog({c.param})), c.shown) << U8(c.param);
  Params({u"-passwordabc"});
  EXPECT_EQ(U8(CmdLineOptionValue(u"Password")), "abc");
  // The table of switches keeps its order.
  EXPECT_EQ(U8(CmdLineSwitchNames[0].Name), "Help");
  // The names are pinned at fixed positions, so a switch inserted ahead of index 14 fails here.
  EXPECT_EQ(U8(CmdLineSwitchNames[14].Name), "ConnectionPassphrase");
  EXPECT_EQ(U8(CmdLineSwitchNames[18].Name), "ExportDataToOffice");
}

}  // namespace
