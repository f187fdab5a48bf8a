// The definition sets in data/: each builds, its cache reads back the same
// tables, and each describes the objects of the simulated instrument's
// default bank: a type row for every object and embedded record, fields
// inside the object and inside the object window, display formats that take
// what the formatters pass them.
#include <cstring>
#include <set>
#include <utility>

#include "editor/bank_items.h"
#include "editor/tables_fixture.h"
#include "shell/params.h"
#include "sim/store.h"

using namespace tabletest;
using namespace banktest;

namespace {

// The printf conversions of a display format, in order ("d", "s", ...).
std::string conversions(const char* f) {
    std::string out;
    for (; *f; f++) {
        if (*f != '%') continue;
        f++;
        while (*f && std::strchr("-+ #0123456789.", *f))
            f++;
        if (*f == 0) break;
        if (*f != '%') out += *f;
    }
    return out;
}

class ShippedSet : public TablesTest, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        TablesTest::SetUp();
        copy_shipped(GetParam());
        ASSERT_EQ(build(GetParam()), harness::HeadlessPc::returned);
        ASSERT_NE(result, nullptr) << pc.screen();
    }
    const char* str(uint16_t off) const { return struct_tables.STN + off; }
    // The type row for type and variant, or 0, looked up without the pop-up.
    int row_of(int type, int variant) const {
        const type_desc* x = struct_tables.ohsidx;
        for (int i = 1; i <= td_count(x); i++)
            if (td_type(&x[i]) == type && td_variant(&x[i]) == variant) return i;
        return 0;
    }
};

TEST_P(ShippedSet, BuildsWithoutAWordAndReadsBackFromItsCache) {
    char raw[struct_name_size];
    struct_file_name(raw, int16_t(GetParam()), "raw");
    EXPECT_TRUE(tables_consistent());
    EXPECT_FALSE(shown("Error #"));
    EXPECT_FALSE(shown("Near Mem."));
    EXPECT_TRUE(pc.file_exists(raw));
    TableImages built = held_images();
    EXPECT_EQ(load(gs_read_cache, "  "), harness::HeadlessPc::returned);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(held_images(), built);
}

TEST_P(ShippedSet, HasATypeRowForEveryObjectOfTheBank) {
    for (const BankItem& b : bank_items()) {
        if (GetParam() < 5 && only_in_set_05(b.type)) {
            EXPECT_EQ(row_of(b.type, b.variant), 0) << b.type;
            continue;
        }
        EXPECT_NE(row_of(b.type, b.variant), 0) << "type " << b.type << " variant " << b.variant;
    }
}

TEST_P(ShippedSet, NoTwoRowsDescribeTheSameTypeAndVariant) {
    std::set<std::pair<int, int>> seen;
    const type_desc* x = struct_tables.ohsidx;
    for (int i = 1; i <= td_count(x); i++)
        EXPECT_TRUE(seen.insert({td_type(&x[i]), td_variant(&x[i])}).second)
            << td_type(&x[i]) << "/" << td_variant(&x[i]);
}

TEST_P(ShippedSet, FieldsLieInsideTheObjectsOfTheBank) {
    for (const BankItem& b : bank_items()) {
        int r = row_of(b.type, b.variant);
        if (r == 0) continue;
        const type_desc* t = &struct_tables.ohsidx[r];
        for (int k = 0; k < td_field_count(t); k++) {
            const field_desc* f = &struct_tables.OHS[td_first_row(t) + k];
            int len = fd_storage(f) == st_be_word || (b.type == 92 && fd_storage(f) == st_bit_field)
                          ? 2
                          : 1;
            int end = fd_offset(f) + len;
            if (fd_layout(f) == lc_channels) end += 15 * fd_stride(f);
            if (fd_layout(f) == lc_byte_list)
                end = be16(b.data, 8) + fd_offset(f) + be16(b.data, 6) + 1;
            if (fd_layout(f) == lc_bins || fd_layout(f) == lc_subrecord) continue;
            EXPECT_LE(end, int(b.data.size()))
                << "type " << b.type << " field " << k + 1 << " " << str(fd_label(f));
        }
    }
}

TEST_P(ShippedSet, FieldsLieInsideTheirObjectWindows) {
    const type_desc* x = struct_tables.ohsidx;
    for (int i = 1; i <= td_count(x); i++) {
        const type_desc* t = &x[i];
        int width = td_right(t) - td_left(t) - 1, height = td_bottom(t) - td_top(t) - 1;
        EXPECT_LE(td_right(t), 80);
        EXPECT_LE(td_bottom(t), 25);
        for (int k = 0; k < td_field_count(t); k++) {
            const field_desc* f = &struct_tables.OHS[td_first_row(t) + k];
            // A single value's width is measured where the lister draws it
            // (shipped_windows_test.cpp).
            int cols = 1;
            if (fd_layout(f) == lc_channels) cols = 12 + 4 * 16;
            if (fd_layout(f) == lc_bins) cols = fd_kind(f) == fk_enumerated ? 3 : 22;
            EXPECT_GE(fd_row(f), 2) << str(td_name(t)) << " " << str(fd_label(f));
            EXPECT_LE(fd_row(f), height) << str(td_name(t)) << " " << str(fd_label(f));
            EXPECT_LE(fd_col(f) + cols - 1, width) << str(td_name(t)) << " " << str(fd_label(f));
        }
    }
}

// A byte list's cells ("%03d-" over its value) follow the lister's wrap; a
// cell that reaches past the window's inner edge wraps the console and its
// last character overwrites the first value of the row below.
TEST_P(ShippedSet, ByteListCellsOfTheBankLieInsideTheirWindows) {
    for (const BankItem& b : bank_items()) {
        int r = row_of(b.type, b.variant);
        if (r == 0) continue;
        const type_desc* t = &struct_tables.ohsidx[r];
        int width = td_right(t) - td_left(t) - 1, height = td_bottom(t) - td_top(t) - 1;
        for (int k = 0; k < td_field_count(t); k++) {
            const field_desc* f = &struct_tables.OHS[td_first_row(t) + k];
            if (fd_layout(f) != lc_byte_list) continue;
            int w = fd_header_row(f), x = fd_col(f), y = fd_row(f);
            for (int i = 0; i <= be16(b.data, 6); i++) {
                EXPECT_LE(x + 3, width) << "type " << b.type << " entry " << i;
                EXPECT_LE(y + 1, height) << "type " << b.type << " entry " << i;
                x += w;
                if (td_right(t) - td_left(t) - (w - 2) < x) x = fd_col(f), y += 2;
            }
        }
    }
}

TEST_P(ShippedSet, FormatsTakeWhatTheirFormatterGivesAndStringsFitTheirCopies) {
    const StructTables& tb = struct_tables;
    for (int i = 1; i < tb.ohs_rows; i++) {
        const field_desc* f = &tb.OHS[i];
        std::string c = conversions(str(fd_format(f)));
        std::string want = fd_kind(f) == fk_enumerated ? "s" : "d";
        if (fd_kind(f) == fk_object_ref || (fd_layout(f) == lc_bins && fd_kind(f) == fk_number))
            want = "sd";
        if (fd_layout(f) == lc_subrecord) continue;
        EXPECT_EQ(c, want) << "row " << i << " " << str(fd_label(f));
        EXPECT_LT(std::strlen(str(fd_label(f))), 20u);
        EXPECT_LT(std::strlen(str(fd_format(f))), 20u);
    }
    for (int i = 1; i <= td_count(tb.ohsidx); i++)
        EXPECT_LT(std::strlen(str(td_name(&tb.ohsidx[i]))), 20u);
}

TEST_P(ShippedSet, EveryBitFieldValueHasItsStringAndReferencesNameKnownTypes) {
    const StructTables& tb = struct_tables;
    for (int i = 1; i < tb.ohs_rows; i++) {
        const field_desc* f = &tb.OHS[i];
        if (fd_kind(f) == fk_enumerated && fd_storage(f) == st_bit_field) {
            int e = fd_kind_extra(f), count = tb.entbl[e], base = tb.entbl[e + 1];
            EXPECT_EQ(base, 0) << str(fd_label(f));
            EXPECT_GE(count, 1 << fd_width(f)) << str(fd_label(f));
        }
        if (fd_kind(f) == fk_object_ref) {
            int type = fd_ref_type(f);
            int variant = fd_layout(f) == lc_subrecord ? variant_of(type, fd_ref_id(f)) : -1;
            bool found = false;
            for (int r = 1; r <= td_count(tb.ohsidx); r++)
                found |= td_type(&tb.ohsidx[r]) == type &&
                         (variant < 0 || td_variant(&tb.ohsidx[r]) == variant);
            EXPECT_TRUE(found) << str(fd_label(f)) << " -> " << type;
        }
    }
}

// The lister spreads a performance setup's bit field over two bytes, one bit
// of each: a wider field would read and store the wrong value.
TEST_P(ShippedSet, PerformanceSetupBitFieldsAreOneBitWide) {
    const type_desc* x = struct_tables.ohsidx;
    for (int i = 1; i <= td_count(x); i++) {
        if (td_type(&x[i]) != 92) continue;
        for (int k = 0; k < td_field_count(&x[i]); k++) {
            const field_desc* f = &struct_tables.OHS[td_first_row(&x[i]) + k];
            if (fd_storage(f) == st_bit_field)
                EXPECT_EQ(fd_width(f), 1) << "field " << k + 1 << " " << str(fd_label(f));
        }
    }
}

TEST_P(ShippedSet, TheMasterTableListsItsChannelsThroughParameter38) {
    int r = row_of(66, 6);
    ASSERT_NE(r, 0);
    const type_desc* t = &struct_tables.ohsidx[r];
    bool found = false;
    for (int k = 0; k < td_field_count(t); k++) {
        const field_desc* f = &struct_tables.OHS[td_first_row(t) + k];
        if (fd_param(f) == 38) found = fd_kind(f) == fk_object_ref && fd_ref_type(f) == 66;
    }
    EXPECT_TRUE(found);
    EXPECT_NE(row_of(66, 7), 0);
}

// The header shows the name where the parameter table's type row keeps it;
// a layer record, which has no row of its own there, keeps it at 32.
TEST_P(ShippedSet, NamesStandWhereTheTypeRowsOfTheParameterTableSay) {
    const type_desc* x = struct_tables.ohsidx;
    for (int i = 1; i <= td_count(x); i++) {
        int type = td_type(&x[i]);
        int want = type == 81 ? 32 : -1;
        for (int r = type_row; r < par_end_row && want < 0; r++)
            if (param_table[r].min == type) want = int(param_table[r].max);
        EXPECT_EQ(td_name_offset(&x[i]), want) << type;
    }
}

INSTANTIATE_TEST_SUITE_P(Data, ShippedSet, ::testing::Values(1, 3, 4, 5),
                         [](const auto& info) { return "Set0" + std::to_string(info.param); });

} // namespace
