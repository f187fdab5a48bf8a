// The definition sets in data/ as the lister draws them: every single-value
// field of every object and record of the simulated bank, drawn highlighted
// as the editor draws it, ends on its own row inside its object window, so
// that no last character is lost and no value wraps onto the row below.
#include "editor/bank_items.h"
#include "editor/list_fixture.h"

using namespace listtest;
using namespace banktest;

namespace {

class ShippedWindows : public ListTest, public ::testing::WithParamInterface<int> {
  protected:
    // The type row of an item, or null: looked up as the lister does.
    const type_desc* row_of(const BankItem& b) const {
        for (int i = 1; i <= td_count(ohsidx); i++)
            if (td_type(&ohsidx[i]) == b.type && td_variant(&ohsidx[i]) == b.variant)
                return &ohsidx[i];
        return nullptr;
    }
    // Draws field k (from 1) of the object window that is open; where the
    // cursor stood after it (the start of the value), in the window.
    std::pair<int, int> draw_field(uint8_t* data, int k) {
        list_ctx.value = no_value;
        list_ctx.highlight = 1;
        list(data, int16_t(k));
        std::pair<int, int> at;
        run_code([&] {
            at = {pc::con_wherex(), pc::con_wherey()};
            return 0;
        });
        return at;
    }
    // Closes what a failed listing left open.
    void close_to_main_screen() {
        run_code([&] {
            while (level > 1)
                win_off(--level);
            return 0;
        });
    }
};

TEST_P(ShippedWindows, SingleValuesEndOnTheirRowInsideTheWindow) {
    load_set(GetParam());
    common('w', 2, 0);
    param_table[par_list_select].value = 4; // the selected colour apart from the text's
    const uint8_t selected = uint8_t(param_table[par_list_back].value << 4 | 4);
    for (BankItem& b : bank_items()) {
        const type_desc* t = row_of(b);
        if (!t) continue;
        if (b.variant == 7) common('w', 2, 1); // the Master Table's channel view
        list_ctx.edit_mode = 1;
        hpc.keys(std::string(8, ' ')); // for a message a field may show
        // An object the lister does not list whole is another test's matter.
        if (list(b.in_place.data()) != 0) {
            close_to_main_screen();
            common('w', 2, 0);
            continue;
        }
        // The window as it opened (one level's left edge moves off the one
        // below it).
        int16_t w = int16_t(level - 1);
        int width = window_stack.right[w] - window_stack.left[w] - 1;
        int left = window_stack.left[w] + 1, top = window_stack.top[w] + 1;
        for (int k = 1; k <= td_field_count(t); k++) {
            const field_desc* f = &OHS[td_first_row(t) + k - 1];
            if (fd_layout(f) != lc_single) continue;
            auto [x, y] = draw_field(b.in_place.data(), k);
            // The value is drawn in the selected colour from where the cursor
            // stands: a value that reached past the window's last column went
            // on at the start of the row below.
            int end = x;
            while (end <= width && hpc.attr(left + end - 1, top + y - 1) == selected)
                end++;
            bool wrapped = end > width && hpc.attr(left, top + y) == selected;
            EXPECT_TRUE(end > x && !wrapped)
                << "set " << GetParam() << " " << STN + td_name(t) << " field " << k
                << " at column " << fd_col(f) << " runs past the window, " << width << " wide";
        }
        run_code([&] { return win_off(--level); });
        common('w', 2, 0);
    }
}

// The bank and the sets agree: every object and record of the bank, printed
// whole with each set of its model, lists to its end, and no value lies
// outside its field's range.
TEST_P(ShippedWindows, EveryObjectOfTheBankListsWholeWithItsValuesInRange) {
    load_set(GetParam());
    for (BankItem& b : bank_items()) {
        if (GetParam() < 5 && only_in_set_05(b.type)) continue;
        common('w', 2, b.variant == 7 ? 1 : 0); // the Master Table's channel view
        frame_record().answers.clear();
        answer(" Print Program Names [N/Y] ? ", 'N');
        answer("(didone=0)", ' ');
        answer(" Err ", ' ');
        list_ctx.edit_mode = 0;
        print_into();
        int16_t r = list(b.in_place.data());
        std::string out = printed();
        std::string what = "set " + std::to_string(GetParam()) + " type " + std::to_string(b.type) +
                           " id " + std::to_string(b.id) + " variant " + std::to_string(b.variant);
        EXPECT_EQ(r, 0) << what << "\n" << out;
        EXPECT_EQ(out.find("Out of Range"), std::string::npos) << what << "\n" << out;
        EXPECT_EQ(level, 1) << what;
        close_to_main_screen();
    }
    common('w', 2, 0);
}

INSTANTIATE_TEST_SUITE_P(Sets, ShippedWindows, ::testing::Values(1, 3, 4, 5),
                         ::testing::PrintToStringParamName());

} // namespace
