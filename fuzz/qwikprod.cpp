// QwikProd.tvy, the quick product window's field choice, over any bytes.
//
// Input: the file's bytes.
// What must hold: no exception leaves the reader; reading does not change the file; a file read whole
// gives sixteen hidden flags and the product2 value as they were written; any other file gives every
// field shown and product2 clear, and a damaged one says so in a box; what the writer puts down reads
// back as the same choice.
#include <cstdint>
#include <string>

#include "fuzz/support.h"
#include "office/purchasing/quickproduct.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::EnsureApplication();
    fuzzsupport::ThePrompts().Clear();
    fuzzsupport::ClearDataFolder();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string file = fuzzsupport::DataFolder() + "/QwikProd.tvy";
    fuzzsupport::WriteBytes(file, bytes);

    OfficeState st;
    fuzzsupport::OnTheFolders(st);
    office::QwikProdChoice choice;
    choice.HiddenFields.fill(7);
    office::ChoiceRead read = office::ChoiceRead::Read;
    fuzzsupport::Refusal([&] { read = office::InQwikProd(st, choice); }, {});
    FUZZ_CHECK(fuzzsupport::ReadBytes(file) == bytes, "reading QwikProd.tvy changed it");
    if (read != office::ChoiceRead::Read)
        FUZZ_CHECK(choice == office::QwikProdChoice{}, "a file not read whole left fields hidden");
    FUZZ_CHECK((read == office::ChoiceRead::Damaged) == !fuzzsupport::ThePrompts().boxes().empty(),
               "a damaged file is reported, and only a damaged one");
    if (read == office::ChoiceRead::Missing) FUZZ_CHECK(bytes.empty(), "a file with bytes counted as missing");

    choice.HiddenFields[3] = static_cast<int16_t>(choice.HiddenFields[3] == 0 ? 1 : 0);
    FUZZ_CHECK(office::OutQwikProd(st, choice), "the choice could not be written");
    office::QwikProdChoice again;
    FUZZ_CHECK(office::InQwikProd(st, again) == office::ChoiceRead::Read, "a written choice does not read");
    FUZZ_CHECK(again == choice, "the written choice reads back otherwise");
    return 0;
}
