/*
 * Tests how a key store is judged against what the keyboard holds, and what loading the working
 * profile does when no keyboard answers. Applied builds what an apply of a store would leave on
 * the keyboard: one key map per profile, encoded against the default matrix, plus a macro area
 * built with or without names. The first test checks KeyboardHoldsStore against that result and
 * against copies changed by one byte. The second unplugs the simulated keyboard and checks
 * LoadWorkingProfile's result, the store it edits, and the file on disk.
 */
#include <gtest/gtest.h>

#include "model/key_map.h"
#include "storage/working_profile.h"
#include "storage/persist_support.h"
#include "support/sim_stack.h"

namespace keyloom {
namespace {

using testing::SimStack;

// What the keyboard holds after an apply of `store` to every profile.
KeyboardAssignments Applied(const KeyStore& store, const std::array<uint8_t, kDefaultMatrixBytes>& matrix,
                            bool names) {
  KeyboardAssignments k;
  // Each map starts as kMaxKeyMapSize zero bytes before EncodeKeyMap fills it, so any byte the
  // encoder leaves alone stays zero in every profile.
  for (int p = 0; p < kProfileCount; ++p) {
    k.key_maps[p].assign(kMaxKeyMapSize, 0);
    EncodeKeyMap(store, p, matrix, k.key_maps[p]);
  }
  // A store with no macros leaves macro_area as constructed, which is what the empty store at the
  // end of the first test is compared against.
  if (!store.macros.empty()) {
    const MacroAreaSizePair sizes = MacroAreaSizes(store.macros);
    // The area is built at the size that matches the `names` flag, so it comes out as an apply
    // that kept or dropped names would send it.
    k.macro_area = BuildMacroArea(store.macros, names ? sizes.with_names : sizes.without_names, names);
  }
  return k;
}

// Every macro from this helper has the same press and release of 0x01E with 10 as each event's
// first field; only the id and name differ between calls.
MacroRecord Macro(uint16_t id, std::u16string_view name) {
  MacroRecord m;
  m.macro_id = id;
  SetMacroName(m, name);
  AddMacroEvent(m, {10, 0x01E, kMacroStatePress});
  AddMacroEvent(m, {10, 0x01E, kMacroStateRelease});
  return m;
}

TEST(WorkingProfile, TheKeyboardHoldsAStoreWhenItsMapsAndMacroAreaAreWhatTheApplySends) {
  const auto matrix = kBuiltInDefaultMatrix;
  KeyStore store;
  KeyRecord launch;
  launch.type = static_cast<uint16_t>(KeyType::kLaunchProgram);
  store.SetRecord(1, 0x1E, launch);  // the keyboard cannot tell it from Default
  store.macros.push_back(Macro(1, u"a name the keyboard may not keep"));
  // roomy is a limit no macro here reaches; tight is exactly the nameless size, so tight - 1
  // cannot take even the nameless area.
  const size_t roomy = 8192;
  const size_t tight = MacroAreaSizes(store.macros).without_names;

  // With room for names, the area built with names is what the apply sends; with only tight room,
  // it is the nameless one.
  EXPECT_TRUE(KeyboardHoldsStore(Applied(store, matrix, true), store, matrix, roomy));
  EXPECT_TRUE(KeyboardHoldsStore(Applied(store, matrix, false), store, matrix, tight)) << "names left out";
  EXPECT_FALSE(KeyboardHoldsStore(Applied(store, matrix, false), store, matrix, tight - 1))
      << "macros the apply could not have sent";

  // One position of one profile that differs is enough; bytes past the 126
  // positions are the keyboard's own.
  KeyboardAssignments k = Applied(store, matrix, true);
  // The byte at kKeyMapUsedBytes lies past the compared positions, so a changed bit there still
  // counts as held.
  k.key_maps[2][kKeyMapUsedBytes] ^= 0x40;
  EXPECT_TRUE(KeyboardHoldsStore(k, store, matrix, roomy));
  // With three bytes per position, as this index uses, this is the last byte of position 99, so
  // the store is no longer held.
  k.key_maps[2][99 * 3 + 2] ^= 0x40;
  EXPECT_FALSE(KeyboardHoldsStore(k, store, matrix, roomy));

  // A keyboard that was never written holds its default key map, which is
  // what a store read from it sends back.
  KeyboardAssignments factory;
  // Each factory map is the first kMaxKeyMapSize bytes of the default matrix.
  for (auto& map : factory.key_maps) map.assign(matrix.begin(), matrix.begin() + kMaxKeyMapSize);
  KeyStore decoded;
  // Decoding each factory map gives the store a read of that keyboard would produce, which must
  // then count as held.
  for (int p = 0; p < kProfileCount; ++p) DecodeKeyMap(factory.key_maps[p], matrix, decoded.ProfileRecords(p));
  EXPECT_TRUE(KeyboardHoldsStore(factory, decoded, matrix, roomy));

  KeyboardAssignments other_macro = Applied(store, matrix, true);
  // One flipped bit at the end of the macro area is enough for a mismatch.
  other_macro.macro_area.back() ^= 1;
  EXPECT_FALSE(KeyboardHoldsStore(other_macro, store, matrix, roomy));
  KeyboardAssignments no_macros = Applied(store, matrix, true);
  // An empty area cannot hold the store's macro.
  no_macros.macro_area.clear();
  EXPECT_FALSE(KeyboardHoldsStore(no_macros, store, matrix, roomy));
  KeyStore empty;
  EXPECT_TRUE(KeyboardHoldsStore(Applied(empty, matrix, true), empty, matrix, roomy));
}

TEST(WorkingProfile, AKeyboardThatCannotBeReadGivesAnEmptyDocumentAndLeavesTheFile) {
  // The load must go to its fallback because nothing can read the keyboard: it is unplugged and
  // the link reports no connection.
  SimStack sim('A');
  persist_test::TempFolder dir;
  const std::u16string path = WorkingProfilePath(dir.Folder());
  // Every text lookup returns "M", whatever key is asked for.
  class NoTexts final : public TextSource {
    std::u16string Text(std::u16string_view) const override { return u"M"; }
  } texts;
  KeyStore edit;
  // An assignment made before the load, so the test can see that the load replaces the store's
  // contents.
  edit.SetRecord(0, 0x1E, KeyRecord{2, 0, 0x30, 0, 0});
  sim.keyboard.Unplug();
  sim.link.connected = 0;
  EXPECT_EQ(LoadWorkingProfile(path, edit, sim.commands, texts), WorkingProfileSource::kEmpty);
  // The earlier record is gone and position 256 holds sub 0x301, so the empty document replaced
  // all of `edit`.
  EXPECT_FALSE(edit.Record(0, 0x1E).assigned());
  EXPECT_EQ(edit.Record(0, 256).sub, 0x301);
  // No working profile file is written when the keyboard could not be read.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(path)));
}

}  // namespace
}  // namespace keyloom
