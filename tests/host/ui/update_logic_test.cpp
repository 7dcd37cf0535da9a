/*
 * Tests the firmware-update check and the update dialog's logic against a simulated keyboard.
 * UpdateCheck reads the keyboard's settings and, from its model and the state in settings bytes 8
 * and 9, decides whether to ask and then start a program; CheckFixture records each question with
 * the simulated clock time and each program start. The dialog tests drive UpdateDialogLogic
 * through OnCommand with a RecordingView that answers file pickers from a queue and logs every
 * call. They pin the update order: backup, then the boot-mode frame, then the launch, then
 * closing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "base/file_read.h"
#include "model/key_store.h"
#include "storage/backups.h"
#include "storage/file_paths.h"
#include "storage/persist_support.h"
#include "storage/profile_file.h"
#include "storage/text_keys.h"
#include "support/sim_stack.h"
#include "ui/dialogs/update_logic.h"

namespace keyloom {
namespace {

using persist_test::FixedTexts;
using persist_test::TempFolder;
using Calls = std::vector<std::string>;

// Command byte, at index 3 of each sent frame, that these tests count as the boot-mode request;
// the tests only look for it and never send it themselves.
constexpr uint8_t kBootModeCommand = 0xEE;

// Settings bytes 8 and 9, low byte first.
void SetUpdateState(testing::SimStack& sim, unsigned state) {
  // Writes the state straight into the simulated memory, low byte first: 256 (0x100) gives byte 8
  // = 0x00 and byte 9 = 0x01, and 0xFFFF gives 0xFF in both. States above 0xFFFF lose their high
  // bits.
  sim.keyboard.EditMemory([state](SimMemory& m) {
    m.settings[8] = static_cast<uint8_t>(state & 0xFF);
    m.settings[9] = static_cast<uint8_t>(state >> 8);
  });
}

// Each case needs its own keyboard of the given model. The context's lambdas capture `this`, so a
// fixture must stay where it was built: a copy would still report into the original.
struct CheckFixture {
  explicit CheckFixture(char model) : sim(model) {}
  testing::SimStack sim;
  FixedTexts texts;
  Calls calls;
  bool answer_ok = true;
  std::vector<ProgramStart> started;
  UpdateCheckContext context{sim.commands, sim.clock, texts,
                             [this](std::u16string_view text, std::u16string_view title) {
                               // The clock time in each record lets a test check how long the
                               // check waits before it asks.
                               calls.push_back("ask at " + std::to_string(sim.clock.NowMs()) + " ms: " +
                                               Utf16ToUtf8(title) + " / " + Utf16ToUtf8(text));
                               // Stands for the person's OK (true) or Cancel (false).
                               return answer_ok;
                             },
                             [this](const ProgramStart& s) {
                               started.push_back(s);
                               // A launch result that the check treats as a started program, as
                               // the kUpdaterStarted outcome in the first test shows.
                               return intptr_t{42};
                             },
                             u"C:\\Keyloom\\Help\\"};
};

// The cases sit on both edges of the range on model 'B' (1 and 256 offered, 0 and 257 not) and add
// 0xFFFF; model 'A' is never offered, even with an in-range state.
TEST(UpdateCheck, OnlyTheSecondModelWithAStateOfOneTo256IsOffered) {
  struct Case {
    char model;
    unsigned state;
    bool offered;
  };
  const std::vector<Case> cases = {
      {'B', 256, true}, {'B', 1, true},     {'B', 0x80, true},  {'B', 257, false},
      {'B', 0, false},  {'B', 0xFFFF, false}, {'A', 256, false}, {'A', 1, false},
  };
  for (const Case& c : cases) {
    CheckFixture f(c.model);
    SetUpdateState(f.sim, c.state);
    const UpdateCheckOutcome outcome = UpdateCheck(f.context);
    EXPECT_EQ(outcome, c.offered ? UpdateCheckOutcome::kUpdaterStarted : UpdateCheckOutcome::kNothing)
        << c.model << " " << c.state;
    // With answer_ok left true, an offer means exactly one question and one launch; no offer means
    // neither.
    EXPECT_EQ(f.calls.size(), c.offered ? 1u : 0u) << c.model << " " << c.state;
    EXPECT_EQ(f.started.size(), c.offered ? 1u : 0u);
  }
}

TEST(UpdateCheck, OkStartsTheEmbeddedUpdaterAfterTenMillisecondsAndCancelEnds) {
  CheckFixture f('B');
  SetUpdateState(f.sim, 256);
  ASSERT_EQ(UpdateCheck(f.context), UpdateCheckOutcome::kUpdaterStarted);
  // Without the texts in the language file: the fixed English texts.
  EXPECT_EQ(f.calls, (Calls{"ask at 10 ms: Version update / Your current software is not updated to the latest "
                            "version.Update now?"}));
  ASSERT_EQ(f.started.size(), 1u);
  EXPECT_EQ(f.started[0].verb, u"Open");
  // The updater's name is fixed and is appended to the help folder given in the context, which is
  // also passed as the working folder.
  EXPECT_EQ(f.started[0].file, u"C:\\Keyloom\\Help\\SorvelQ31内嵌升级包-105key.exe");
  EXPECT_EQ(f.started[0].parameters, u"In the upgrade");
  EXPECT_EQ(f.started[0].folder, u"C:\\Keyloom\\Help\\");

  // The lower edge of the range, declined, with texts supplied: the record shows the title before
  // the text, as the ask lambda formats them.
  CheckFixture declined('B');
  SetUpdateState(declined.sim, 1);
  declined.answer_ok = false;
  declined.texts.texts = {{u"UPDATE_CHECK_PROMPT", u"Update?"}, {u"UPDATE_CHECK_TITLE", u"Firmware"}};
  EXPECT_EQ(UpdateCheck(declined.context), UpdateCheckOutcome::kDeclined);
  EXPECT_EQ(declined.calls, (Calls{"ask at 10 ms: Firmware / Update?"}));
  EXPECT_TRUE(declined.started.empty());
}

// Two ways the settings read can fail: no keyboard at all, or a failure status placed in a reply.
// Either way, no question is asked.
TEST(UpdateCheck, AFailedSettingsReadAsksNothing) {
  for (bool unplugged : {false, true}) {
    CheckFixture f('B');
    SetUpdateState(f.sim, 256);
    if (unplugged) f.sim.keyboard.Unplug();
    else f.sim.keyboard.ReplyStatusAt(1, 0xFF);
    EXPECT_EQ(UpdateCheck(f.context), UpdateCheckOutcome::kNothing) << unplugged;
    EXPECT_TRUE(f.calls.empty());
  }
}

// ---- The dialog ---------------------------------------------------------------

class RecordingView final : public UpdateDialogView {
 public:
  // Takes the front of the queue. An empty queue and a nullopt entry both act as a cancelled
  // dialog.
  std::optional<std::u16string> AskFileName(const FileDialogRequest& request) override {
    requests.push_back(request);
    calls.push_back(request.save ? "save dialog" : "open dialog");
    std::optional<std::u16string> answer = files.empty() ? std::nullopt : files.front();
    if (!files.empty()) files.pop_front();
    return answer;
  }
  void SetCurrentFolder(const std::u16string& folder) override { calls.push_back("folder " + Utf16ToUtf8(folder)); }
  void ShowPath(std::u16string_view path) override { calls.push_back("path " + Utf16ToUtf8(path)); }
  void ShowText(std::u16string_view text) override { calls.push_back("text " + Utf16ToUtf8(text)); }
  // Every question gets the same answer, `yes`, whatever is asked.
  bool AskYesNo(std::u16string_view question) override {
    calls.push_back("ask " + Utf16ToUtf8(question));
    return yes;
  }
  void Close() override { calls.push_back("close"); }

  std::deque<std::optional<std::u16string>> files;
  std::vector<FileDialogRequest> requests;
  bool yes = false;
  Calls calls;
};

// The members are initialised in the order they are declared, so sim, edit, texts, chosen and
// backups already exist when context binds to them, and view and context exist before logic.
struct UpdateDialog_ : ::testing::Test {
  void SetUp() override {
    updater = dir.File("updater.exe");
    // A small real file, so that the context's existence check sees a regular file at `updater`.
    persist_test::WriteFile(updater, "MZ");
  }
  bool BootModeSent() const {
    const auto frames = sim.Frames();
    // Looks for the boot-mode command byte in every frame the keyboard received.
    return std::any_of(frames.begin(), frames.end(), [](const CommandFrame& f) { return f[3] == kBootModeCommand; });
  }

  testing::SimStack sim{'B'};
  TempFolder dir;
  FixedTexts texts;
  KeyStore edit;
  std::u16string chosen;
  std::u16string updater;
  intptr_t shell_result = 42;
  std::vector<ProgramStart> started;
  // A fixed clock makes the backup's file name the same on every run.
  KeyboardBackups backups{KeyboardBackups::FolderIn(dir.File("data")), [] { return LocalDateTime{2025, 1, 2, 3, 4, 5}; }};
  UpdateDialogContext context{sim.commands,
                              edit,
                              texts,
                              [this](const ProgramStart& s) {
                                started.push_back(s);
                                return shell_result;
                              },
                              [](const std::u16string& path) {
                                // The error_code overload reports failure as false instead of
                                // throwing; missing paths and folders both give false.
                                std::error_code ec;
                                return std::filesystem::is_regular_file(std::filesystem::path(path), ec);
                              },
                              u"C:\\Keyloom\\Package\\",
                              chosen,
                              &backups};
  RecordingView view;
  UpdateDialogLogic logic{view, context};
};

// The first open picks the updater; the second is cancelled and empties the choice. The calls show
// the path line blank at start and the current folder reset after each dialog.
TEST_F(UpdateDialog_, OpenChoosesAnUpdaterAndCancellingEmptiesTheChoice) {
  logic.Start();
  view.files = {updater, std::nullopt};
  logic.OnCommand(kOpenButton);
  EXPECT_EQ(chosen, updater);
  const FileDialogRequest& request = view.requests.at(0);
  EXPECT_FALSE(request.save);
  EXPECT_EQ(request.default_extension, u"exe");
  EXPECT_EQ(request.initial_name, u"*.exe");
  EXPECT_EQ(request.filter, u"MyType Files (*.exe)|*.exe||");
  EXPECT_EQ(request.initial_folder, u"C:\\Keyloom\\Package\\");

  logic.OnCommand(kOpenButton);
  EXPECT_EQ(chosen, u"");
  // The current folder is the Package folder after the dialog, whatever was chosen.
  EXPECT_EQ(view.calls, (Calls{"path ", "open dialog", "folder C:\\Keyloom\\Package\\", "path " + Utf16ToUtf8(updater),
                               "open dialog", "folder C:\\Keyloom\\Package\\", "path "}));
  EXPECT_TRUE(sim.Frames().empty());
}

// `chosen` lives outside the logic, so Start shows a choice made before the dialog opened. An id
// the dialog does not handle gives false.
TEST_F(UpdateDialog_, TheChoiceOutlivesTheDialogAndCancelUpdateClearsIt) {
  chosen = updater;  // chosen in an earlier opening
  logic.Start();
  logic.OnCommand(kCancelUpdateButton);
  EXPECT_EQ(chosen, u"");
  EXPECT_EQ(view.calls, (Calls{"path " + Utf16ToUtf8(updater), "path ", "close"}));
  EXPECT_FALSE(logic.OnCommand(1));
}

TEST_F(UpdateDialog_, UpdateBacksUpThenEntersBootModeThenStartsTheUpdaterAndCloses) {
  chosen = updater;
  // At the moment the keyboard receives the boot-mode frame, the backup of
  // what it holds is already on disk.
  std::vector<std::string> seen_at_boot_frame;
  // The hook runs as each frame reaches the keyboard, so it sees the backups folder at the exact
  // moment boot mode is requested.
  sim.keyboard.SetFrameHook([&](int, const CommandFrame& frame) {
    if (frame[3] != kBootModeCommand) return;
    for (const BackupFile& f : backups.List()) seen_at_boot_frame.push_back(Utf16ToUtf8(f.name));
  });
  logic.OnCommand(kUpdateButton);
  EXPECT_EQ(seen_at_boot_frame, std::vector<std::string>{"Backup 2025-01-02 03-04-05.fwc"});
  const auto frames = sim.Frames();
  ASSERT_FALSE(frames.empty());
  // Boot mode is the last frame sent and is sent once; nothing may reach the keyboard after it.
  EXPECT_EQ(frames.back()[3], kBootModeCommand);
  EXPECT_EQ(std::count_if(frames.begin(), frames.end(), [](const CommandFrame& f) { return f[3] == kBootModeCommand; }),
            1);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].verb, u"open");
  EXPECT_EQ(started[0].file, updater);
  EXPECT_EQ(started[0].parameters, u"");
  EXPECT_EQ(started[0].folder, u"");
  EXPECT_EQ(chosen, u"");
  EXPECT_EQ(view.calls, (Calls{"path ", "close"}));
}

TEST_F(UpdateDialog_, UpdateTwiceAfterAFailedLaunchAsksForAFileTheSecondTime) {
  chosen = updater;
  // The test's own comment marks 2 as a failed launch.
  shell_result = 2;  // the file could not be started
  logic.OnCommand(kUpdateButton);
  // The keyboard stays in boot mode; the choice is gone.
  EXPECT_EQ(view.calls, (Calls{"path ", "text 无法执行更新文件! "}));
  // Plug and Connect bring the simulated keyboard back, so the second press finds it present.
  sim.keyboard.Plug();  // what a person does to leave boot mode
  sim.Connect();
  sim.keyboard.ClearTrace();
  view.calls.clear();
  // `chosen` was emptied by the first press, so the second only asks for a correct file: no frames
  // are sent and the start count stays at one.
  logic.OnCommand(kUpdateButton);
  EXPECT_EQ(view.calls, (Calls{"text 请选择正确的更新文件! "}));
  EXPECT_TRUE(sim.Frames().empty());
  EXPECT_EQ(started.size(), 1u);
}

TEST_F(UpdateDialog_, NoUpdaterOrAMissingFileSendsNothing) {
  texts.texts = {{u"UPDATE_NO_UPDATER", u"Choose an updater."}};
  // Empty, missing and folder paths all fail the existence check; each keeps `chosen` as it was
  // and sends nothing.
  for (const std::u16string& path : {std::u16string(), dir.File("gone.exe"), dir.Folder()}) {
    chosen = path;
    view.calls.clear();
    logic.OnCommand(kUpdateButton);
    EXPECT_EQ(view.calls, (Calls{"text Choose an updater."})) << Utf16ToUtf8(path);
    EXPECT_EQ(chosen, path);
  }
  EXPECT_TRUE(sim.Frames().empty());
  EXPECT_TRUE(started.empty());
}

TEST_F(UpdateDialog_, NoKeyboardShowsTheBootModeMessageAndStartsNothing) {
  // A link marked unconnected stops the update before any backup is written.
  sim.link.connected = 0;
  chosen = updater;
  logic.OnCommand(kUpdateButton);
  EXPECT_EQ(view.calls, (Calls{"text 无法进入Boot模式! "}));
  EXPECT_TRUE(sim.Frames().empty());
  EXPECT_TRUE(started.empty());
  EXPECT_TRUE(backups.List().empty());
  EXPECT_EQ(chosen, updater) << "kept for a try with the keyboard plugged in";
}

TEST_F(UpdateDialog_, AFailedBackupAsksAndNoSendsNothing) {
  // The Backups folder cannot be made: a file stands where it would go.
  persist_test::WriteFile(dir.File("data"), "not a folder");
  texts.texts = {{u"BACKUP_FAILED_PROMPT", u"No backup. Go on?"}};
  chosen = updater;
  view.yes = false;
  logic.OnCommand(kUpdateButton);
  EXPECT_EQ(view.calls, (Calls{"ask No backup. Go on?"}));
  EXPECT_FALSE(BootModeSent());
  // Only frames whose command bytes the test counts as reads may have been sent.
  for (const CommandFrame& f : sim.Frames()) EXPECT_TRUE(f[3] == 3 || f[3] == 7 || f[3] == 9) << int(f[3]) << " is a read";
  EXPECT_TRUE(started.empty());
  EXPECT_EQ(chosen, updater);

  // Yes goes on without a backup.
  view.yes = true;
  view.calls.clear();
  logic.OnCommand(kUpdateButton);
  EXPECT_EQ(view.calls, (Calls{"ask No backup. Go on?", "path ", "close"}));
  EXPECT_TRUE(BootModeSent());
  EXPECT_EQ(started.size(), 1u);
}

TEST_F(UpdateDialog_, BackupWritesTheEditStoreAsAProfileFile) {
  // Fills the edit store with a new profile; the assertion takes 1 as success.
  ASSERT_EQ(NewProfileFile(u"", 0, &edit), 1);
  // Three presses: a writable path, a path in a folder that does not exist, and a cancel.
  view.files = {dir.File("mine.fwc"), dir.File("missing-folder/mine.fwc"), std::nullopt};
  logic.OnCommand(kBackupButton);
  logic.OnCommand(kBackupButton);
  logic.OnCommand(kBackupButton);  // cancelled: nothing
  EXPECT_EQ(view.calls, (Calls{"save dialog", "text 备份成功!", "save dialog", "text 备份失败,请重新备份!", "save dialog"}));
  const FileDialogRequest& request = view.requests.at(0);
  EXPECT_TRUE(request.save);
  EXPECT_EQ(request.default_extension, u"fwc");
  EXPECT_EQ(request.initial_name, u"*.fwc");
  EXPECT_EQ(request.filter, u"(*.fwc)|*.fwc|(*.*)|*.*||");
  std::vector<uint8_t> written;
  ASSERT_TRUE(ReadFileBounded(dir.File("mine.fwc"), kMaxProfileFileBytes, written));
  EXPECT_EQ(CheckProfileBytes(written), ProfileCheck::kValid);
  // The backup is built from the edit store alone, so no frame reaches the keyboard.
  EXPECT_TRUE(sim.Frames().empty()) << "the backup is of the edit store, not the keyboard";
}

TEST(UpdateTexts, EveryKeyIsOneTheLanguageFileCheckKnows) {
  // Walks every value from 0 to kBackupCaption, taking the enum values as contiguous.
  for (int t = 0; t <= static_cast<int>(UpdateText::kBackupCaption); ++t) {
    const std::u16string_view key = UpdateTextKey(static_cast<UpdateText>(t));
    EXPECT_NE(std::find(kTextKeys.begin(), kTextKeys.end(), key), kTextKeys.end()) << Utf16ToUtf8(key);
  }
  FixedTexts english;
  english.texts = {{u"UPDATE_NO_BOOT_MODE", u"No boot mode."}};
  EXPECT_EQ(UpdateTextOf(english, UpdateText::kNoBootMode), u"No boot mode.");
  // With no language text for a key, the fixed English text is returned.
  EXPECT_EQ(UpdateTextOf(english, UpdateText::kOpenCaption), u"Open");
}

}  // namespace
}  // namespace keyloom
