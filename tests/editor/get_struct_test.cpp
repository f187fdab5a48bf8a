// get_struct's modes: which set a setup version loads, the model and version
// prompts and what they leave in device_info, mode 1, a reload; and get_otbl.
#include "editor/tables_fixture.h"
#include "pc/headless.h"
#include "pc/memory.h"
#include "shell/params.h"
#include "shell/window.h"

using namespace tabletest;

namespace {

// Runs get_struct against small definition sets written by the test. Each set's first string
// carries its number, so the label found after a load tells which cache was read, whatever version
// byte device_info holds.
class GetStruct : public TablesTest {
  protected:
    // A cache for each set whose first string names it, so a load shows which.
    void make_caches() {
        // There is no set 2; a version 2 falls to set 1. The builds leave their last version in
        // device_info[6], so tests set that byte after calling this.
        for (int set : {1, 3, 4, 5}) {
            std::string stn = small_stn();
            // The underscore reads back as a blank: "Set_5" in the text file becomes the label
            // "Set 5".
            stn.replace(stn.find("Volume"), 6, "Set_" + std::to_string(set));
            write_set(set, stn, small_ext(), small_ohs());
            ASSERT_EQ(build(set), harness::HeadlessPc::returned);
            ASSERT_NE(result, nullptr);
        }
    }
    // The first label starts one byte into STN. With no tables held the result is an empty string,
    // which matches no set.
    std::string first_label() const { return struct_tables.STN ? struct_tables.STN + 1 : ""; }
};

TEST_F(GetStruct, ModeOneHandsBackTheFieldTableAndShowsNothing) {
    // With nothing loaded yet, mode 1 gives null and does not load by itself.
    EXPECT_EQ(load(gs_hand_ohs), harness::HeadlessPc::returned);
    EXPECT_EQ(result, nullptr);
    write_small_set(5);
    ASSERT_EQ(build(5), harness::HeadlessPc::returned);
    std::string before = pc.screen();
    EXPECT_EQ(load(gs_hand_ohs), harness::HeadlessPc::returned);
    EXPECT_EQ(result, struct_tables.OHS);
    EXPECT_EQ(pc.screen(), before);
    EXPECT_EQ(struct_tables.tables_loaded, 1);
}

TEST_F(GetStruct, TheLoadShowsEngineAndSetupVersions) {
    device_info[4] = 4;
    device_info[5] = 7;
    // Byte 6 is shown as a signed number, so 0xFF gives -1. The minor numbers are padded to two
    // digits: 4 and 7 become 4.07, -1 and 3 become -1.03.
    device_info[6] = 0xFF;
    device_info[7] = 3;
    load(gs_read_cache, " ");
    EXPECT_TRUE(shown("Engine: 4.07"));
    EXPECT_TRUE(shown("Setups: -1.03"));
    EXPECT_TRUE(shown("Wait - Loading Files"));
}

struct VersionCase {
    uint8_t byte6;
    int set;
};

class SetOfVersion : public GetStruct, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(SetOfVersion, ChoosesTheCacheOfItsSet) {
    make_caches();
    device_info[6] = GetParam().byte6;
    EXPECT_EQ(load(gs_read_cache, " "), harness::HeadlessPc::returned);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(first_label(), "Set " + std::to_string(GetParam().set));
    // The byte keeps the real version even where another set stands in for it: version 6 loads set
    // 5 and stays 6.
    EXPECT_EQ(device_info[6], GetParam().byte6);
}

// The version is compared as a signed byte: 0x80 is -128 and 0xFF is -1, so both fall to set 1
// with 0 and 2. Versions 3 and 4 have sets of their own, and 5 up to 127 share set 5.
INSTANTIATE_TEST_SUITE_P(Versions, SetOfVersion,
                         ::testing::Values(VersionCase{0x80, 1}, VersionCase{0xFF, 1},
                                           VersionCase{0, 1}, VersionCase{2, 1}, VersionCase{3, 3},
                                           VersionCase{4, 4}, VersionCase{5, 5}, VersionCase{6, 5},
                                           VersionCase{127, 5}));

// A key at a prompt: the set loaded and device_info byte 6 after it.
struct PromptCase {
    // Also used as the test's name, so it must be unique and made of letters and digits.
    const char* what;
    int16_t mode;
    std::vector<int> keys; // 256 and up: an extended key's scan code << 8
    int set;
    uint8_t byte6;
};

std::ostream& operator<<(std::ostream& os, const PromptCase& c) {
    return os << c.what;
}

class Prompt : public GetStruct, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(Prompt, LoadsTheSetOfTheKeyAndKeepsTheVersion) {
    const PromptCase& c = GetParam();
    make_caches();
    device_info[6] = 5;
    // Drops keys the builds may have left, so the prompt reads the case's own keys first.
    pc::script_clear();
    for (int k : c.keys) {
        // For example 0x3B << 8 is 15104, which goes out as the extended key with scan code 0x3B.
        if (k >= 256)
            pc.ext(k >> 8);
        else
            pc.key(k);
    }
    pc.keys("  ");
    pc.run([&] { result = get_struct(c.mode, &entbl, &extbl, &ohsidx, device_info); });
    ASSERT_NE(result, nullptr) << pc.screen();
    EXPECT_EQ(first_label(), "Set " + std::to_string(c.set));
    EXPECT_EQ(device_info[6], c.byte6);
    // The two spare spaces must both remain: a prompt that read one key too many would leave
    // fewer.
    EXPECT_EQ(pc.keys_left(), 2); // each prompt took only its own keys
}

// The model prompt asks again after x, 0 or an extended key, and takes Esc as version 2. The build
// prompt accepts its first key and stores it less '0': 'A' gives 65 - 48 = 17 and loads set 5,
// while an extended key gives 0 - 48 = -48, stored as 0xD0, and loads set 1.
const PromptCase prompt_cases[] = {
    {"ModelSeven", gs_force_model, {'7'}, 5, 7},
    {"ModelThree", gs_force_model, {'3'}, 3, 3},
    {"ModelTwoUnlisted", gs_force_model, {'2'}, 1, 2},
    {"ModelEscIsEarly", gs_force_model, {27}, 1, 2},
    {"ModelAsksAgainAfterOtherKeys", gs_force_model, {'x', '0', 0x3B << 8, '4'}, 4, 4},
    {"BuildFour", gs_build, {'4'}, 4, 4},
    {"BuildLetterA", gs_build, {'A'}, 5, 17},
    {"BuildExtendedKey", gs_build, {0x3B << 8}, 1, 0xD0},
    {"BuildZero", gs_build, {'0'}, 1, 0},
};

INSTANTIATE_TEST_SUITE_P(Keys, Prompt, ::testing::ValuesIn(prompt_cases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(GetStruct, TheModelPromptStandsAtRowThreeOfTheWindow) {
    make_caches();
    pc.run([] { win_on(1, 5, 5, 60, 20, 3, 0); });
    // The x is refused, so the prompt is asked a second time and must still stand at the same
    // place when 5 answers it.
    load(gs_force_model, "x5 ");
    EXPECT_EQ(pc.row(5 + 3).substr(5, 24), "* Force Ormeland Model *") << pc.screen();
    EXPECT_TRUE(shown("  (`setup' version):"));
    EXPECT_TRUE(shown(" [4] = 4.0->4.99 (O1000SE)"));
    EXPECT_TRUE(shown(" [5] = 5.00+     (1200)"));
}

TEST_F(GetStruct, TheBuildPromptListsTheVersions) {
    write_small_set(5);
    build(5);
    EXPECT_TRUE(shown("Force Load ASCII files"));
    EXPECT_TRUE(shown("Then load Tavro0n.RAW"));
    EXPECT_TRUE(shown("([n]= `setup' version):"));
    EXPECT_TRUE(shown(" [3]= 3.0->3.99"));
    EXPECT_TRUE(shown(" Building tavro05.raw"));
}

TEST_F(GetStruct, ALoadReleasesTheTablesItReplaces) {
    make_caches();
    EXPECT_EQ(load(gs_read_cache, " "), harness::HeadlessPc::returned);
    // Measured after one load from the cache, so the three that follow start from the same state.
    // A table not released would lower one of the two figures.
    uint32_t near_once = pc::near_free_space(), far_once = pc::far_free_space();
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(load(gs_read_cache, " "), harness::HeadlessPc::returned);
    EXPECT_EQ(pc::near_free_space(), near_once);
    EXPECT_EQ(pc::far_free_space(), far_once);
}

TEST_F(GetStruct, AnUnknownModeLeavesNoTables) {
    make_caches();
    // The builds left tables behind; they go first, so the heaps are noted without them.
    pc.run([] { release_tables(); });
    remember_heaps();
    EXPECT_EQ(load(4, " "), harness::HeadlessPc::returned);
    EXPECT_EQ(result, nullptr);
    expect_no_tables();
}

class GetOtbl : public GetStruct {
  protected:
    int16_t find(int16_t type, int16_t variant) {
        int16_t r = 0;
        // ohsidx comes from the last build or load, so a set must be loaded before the search.
        pc.run([&] { r = get_otbl(3, type, variant, ohsidx, param_table); });
        return r;
    }
};

TEST_F(GetOtbl, TakesTheFirstRowOfTypeAndVariant) {
    // Records 2 and 3 both have type 66 and variant 6; the search must stop at 2.
    std::string o = "3 records\n"
                    "1 66 a\n0 0 f\n1 2 0 w\n60 12 1 w\n- - - - -\n"
                    "2 66 b\n0 0 f\n1 2 6 w\n60 12 1 w\n- - - - -\n"
                    "3 66 c\n0 0 f\n1 2 6 w\n60 12 1 w\n- - - - -\n";
    write_set(5, small_stn(), small_ext(), o);
    ASSERT_EQ(build(5), harness::HeadlessPc::returned);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(find(66, 0), 1);
    EXPECT_EQ(find(66, 6), 2);
    EXPECT_EQ(pc.bells(), 0);
}

TEST_F(GetOtbl, AMissingTypeRingsTheBellAndLeavesTheScreenAsItWas) {
    write_small_set(5);
    ASSERT_EQ(build(5), harness::HeadlessPc::returned);
    pc.run([] { win_on(2, 1, 1, 80, 25, 1, 14); });
    std::string before = pc.screen();
    int bells = pc.bells();
    // Type 66 exists, but not with variant 7: both have to match. Each failed search rings once,
    // hence two bells for the two calls.
    EXPECT_EQ(find(66, 7), -1);
    EXPECT_EQ(find(81, 0), -1);
    EXPECT_EQ(pc.bells(), bells + 2);
    EXPECT_EQ(pc.screen(), before);
    // A failed search leaves the table usable for the next one.
    EXPECT_EQ(find(66, 6), 2);
}

} // namespace
