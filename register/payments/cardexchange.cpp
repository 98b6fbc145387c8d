/*
 * Turns a card sale into what the station's card program reads, turns that program's answer back
 * into fields, and lays out and writes the charge slip. The ChargeProgram cell picks the route:
 * PcCharge uses fixed-width records, while XCharge and MultiCharge use one line of comma-separated
 * items. The same cell decides the exchange folder, the files swept, the marker checked and the
 * result lines of the slip. Most functions only convert text and keep nothing between calls; the
 * disk is touched by the sweep, the marker check and the slip writer. RegisterState is read
 * throughout, and only PlaceMultiChargeFolder changes it.
 */
#include "register/payments/cardexchange.h"

#include <exception>

#include "common/enums.h"
#include "common/filenames.h"
#include "common/moneytext.h"
#include "common/posboth.h"
#include "platform/files/filetable.h"
#include "platform/files/folders.h"
#include "platform/runtime/ansi.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/prompts.h"
#include "register/payments/cardfolder.h"
#include "register/receipts/lookups.h"

namespace {

// Compares the leading characters as text, which for digits of equal width gives the same order as
// comparing numbers. With "50" and "59", "5412" is judged by "54" and lies inside. Both ends
// belong to the range, and a number shorter than the low end never matches.
bool InRange(std::string_view prefix, std::string_view low, std::string_view high) {
    return prefix.size() >= low.size() && prefix.substr(0, low.size()) >= low &&
           prefix.substr(0, high.size()) <= high;
}

// The field's bytes: Windows-1252, cut at the width or padded with blanks.
std::string Field(std::string_view utf8, size_t width) {
    // Converted before the cut, because the width counts Windows-1252 bytes, one for each
    // character. Cutting the UTF-8 text could split a character and shift the fields behind it.
    std::string bytes = rt::ToAnsi(utf8);
    bytes.resize(width, ' ');
    return bytes;
}

}  // namespace

// The first match wins, so the order of the tests matters. Shorter codes are padded so that each
// result has four characters.
std::string CardIssuer(std::string_view number) {
    const std::string_view n = number;
    auto starts = [&](std::string_view p) { return n.substr(0, p.size()) == p && n.size() >= p.size(); };
    if (starts("4")) return "Visa";
    if (InRange(n, "50", "59")) return "MC  ";
    if (starts("34") || starts("37")) return "AMEX";
    if (starts("6011")) return "Disc";
    // Must stand before the "38" test below, which would otherwise claim these numbers as "DCCB".
    if (starts("389")) return "CBLN";
    if (InRange(n, "300", "305") || starts("36") || starts("38")) return "DCCB";
    if (starts("1800") || starts("2131")) return "JAL ";
    static const std::pair<std::string_view, std::string_view> kJcb[] = {
        {"308800", "309499"}, {"309600", "310299"}, {"311200", "312099"},
        {"315800", "315999"}, {"333700", "334999"}, {"352800", "358999"}};
    // These ranges need six digits: a number typed only as far as "3528" matches none of them and
    // stays "UnKn".
    for (const auto& [low, high] : kJcb)
        if (InRange(n, low, high)) return "JCB ";
    return "UnKn";
}

// Works from the character before the check digit to the left, with weights 2, 1, 2 and so on. For
// "18" the 1 counts 2, and 10 - 2 gives the check digit 8, so the number passes.
bool CardNumberValid(std::string_view number) {
    std::string n = rt::Trim(number);
    if (!n.empty() && n[0] == 'F') n.erase(0, 1);
    if (n.size() <= 1) return n.empty() || n[0] == '0' || !(n[0] >= '0' && n[0] <= '9');
    int sum = 0;
    int weight = 2;
    for (size_t i = n.size() - 1; i-- > 0;) {
        const char c = n[i];
        // A blank is passed without switching the weight, so "12 34" is judged exactly like
        // "1234".
        if (c == ' ') continue;
        if (c < '0' || c > '9') return false;
        int product = (c - '0') * weight;
        // A two-digit product counts as the sum of its digits: 7 * 2 = 14 adds 5.
        if (product > 9) product = product / 10 + product % 10;
        sum += product;
        weight = weight == 2 ? 1 : 2;
    }
    const char last = n.back();
    const int lastValue = last >= '0' && last <= '9' ? last - '0' : 0;
    // The outer % 10 covers a sum that is a multiple of ten: 20 gives 10 - 0 = 10, which must be
    // read as check digit 0.
    return lastValue == (10 - sum % 10) % 10;
}

void ClearChargeRequest(ChargeRequestRecord& r) {
    r = ChargeRequestRecord{};
    r.SwipeFlag = "0";
}

// The record has no separators, so a field's place follows from the order and widths here alone.
// The widths must add up to kChargeRequestLength: the amount starts at offset 63 and the track
// data at 80, and changing one width moves everything after it.
std::string ChargeRequestBytes(const ChargeRequestRecord& r) {
    std::string b;
    b.reserve(kChargeRequestLength);
    b += Field(r.ProcessorCode, 4);
    b += Field(r.MerchantNumber, 32);
    b += Field(r.CardNumber, 20);
    b += Field(r.ExpiryDate, 4);
    b += Field(r.ConstantCode, 2);
    b += Field(r.SwipeFlag, 1);
    b += Field(r.Amount, 9);
    b += Field(r.Reserved1, 8);
    b += Field(r.TrackData, 80);
    b += Field(r.ZipCode, 9);
    b += Field(r.Address, 20);
    b += Field(r.TransactionNumber, 9);
    b += Field(r.CardMember, 20);
    b += Field(r.Reserved2, 15);
    b += Field(r.Reserved3, 9);
    b += Field(r.Reserved4, 14);
    return b;
}

ChargeRequestRecord MaskedChargeRequest(const ChargeRequestRecord& r) {
    ChargeRequestRecord m = r;
    const std::string number = rt::Trim(r.CardNumber);
    // Trimmed first, so that padding is not taken for the last four characters. A number of four
    // characters or fewer is kept as it is.
    m.CardNumber = number.size() > 4 ? number.substr(number.size() - 4) : number;
    m.ExpiryDate.clear();
    m.TrackData.clear();
    return m;
}

ChargeAnswerRecord ChargeAnswerFromBytes(std::string_view bytes) {
    std::string b(bytes.substr(0, std::min<size_t>(bytes.size(), kChargeAnswerLength)));
    // Padding a short answer to the full 128 bytes keeps every substr below inside the text;
    // missing fields come out as blanks.
    b.resize(kChargeAnswerLength, ' ');
    // Cut from the raw bytes and converted afterwards, because the offsets count bytes of the
    // record and converted text can be longer. Fields keep their padding, so callers trim where it
    // matters.
    auto at = [&](size_t offset, size_t width) { return rt::FromAnsi(std::string_view(b).substr(offset, width)); };
    ChargeAnswerRecord a;
    a.Result = at(0, 21);
    a.Authorization = at(21, 16);
    a.Reference = at(37, 16);
    a.AvsCode = at(53, 2);
    a.Spare1 = at(55, 4);
    a.TransactionNumber = at(59, 10);
    a.SequenceNumber = at(69, 10);
    a.Spare2 = at(79, 49);
    return a;
}

std::string ChargeAmountText(Money amount) { return rt::Format(amount, "######.00"); }

// The largest amount that fits is 999999.99, nine characters; 1000000.00 needs ten.
bool ChargeAmountFits(Money amount) { return ChargeAmountText(amount).size() <= 9; }

Money TypedChargeAmount(std::string text) {
    suite::CleanMoneyText(text);
    return suite::MoneyOfText(text);
}

std::vector<std::string> ChargeRequestLineItems(const RegisterState& st, const ChargeRequestRecord& r,
                                                const std::string& swipeText) {
    const std::string expiry = rt::Trim(r.ExpiryDate);
    // Turns MMYY into YYMM: "0527" becomes "2705".
    std::string yymm = rt::Right(expiry, 2) + rt::Left(expiry, 2);
    // The swiped text joins the expiry in the same item, so the line has eight items whether the
    // card was swiped or typed.
    if (r.SwipeFlag != "0") yymm += swipeText;
    return {"C1",
            st.Cashier.ReceiptName,
            st.Numbering.NumberText,
            rt::Trim(r.CardNumber),
            yymm,
            rt::Trim(r.Amount),
            rt::Trim(r.ZipCode),
            rt::Trim(r.Address)};
}

// Each item is written by WriteItemText and then converted, and the separating commas are added
// here. The line ends with CR LF.
std::string ChargeRequestLine(const std::vector<std::string>& items) {
    std::string line;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) line += ',';
        line += rt::ToAnsi(files::WriteItemText(files::Value(items[i])));
    }
    return line + "\r\n";
}

// Only a capital "Y" in first place approves; anything else, an empty item included, is a decline.
// "Y123456REF" gives the approval code "123456" and the extra text "REF"; "NEXPIRED" gives the
// reason "EXPIRED".
ChargeLineAnswer JudgeChargeAnswerLine(const std::string& item) {
    ChargeLineAnswer a;
    if (!item.empty() && item[0] == 'Y') {
        a.approved = true;
        a.approvalCode = rt::Mid(item, 2, 6);
        a.extra = rt::Mid(item, 8);
    } else {
        a.extra = rt::Mid(item, 2);
    }
    return a;
}

std::string ChargeAnswerLineItem(std::string_view bytes) {
    size_t from = 0;
    for (size_t at = 0; at < bytes.size(); ++at) {
        const char c = bytes[at];
        // Moves only past line ends, so blank lines are dropped while leading blanks of the first
        // line with text are left to LineItems. For CR LF, two blanks, CR LF and "Y", the start
        // ends at 6, the "Y" itself.
        if (c == '\r' || c == '\n') from = at + 1;
        else if (c != ' ' && c != '\t') break;
    }
    if (from >= bytes.size()) return "";
    const std::vector<files::InputItem> items = files::LineItems(bytes.substr(from), 1);
    return items.empty() ? std::string() : rt::FromAnsi(files::ItemToText(items.front()));
}

std::string AvsMeaning(std::string_view code) {
    // The record's code field is two characters wide, so "y " has to be trimmed and put in
    // capitals before it can match.
    const std::string c = rt::UCase(rt::Trim(code));
    if (c == "Y") return "Address + 5 Zip Match";
    if (c == "X") return "Address + 9 Zip Match";
    if (c == "A") return "Address Match";
    if (c == "Z") return "5 Zip Match";
    if (c == "W") return "9 Zip Match";
    if (c == "N") return "No Match";
    if (c == "U") return "Address Match Not Available";
    if (c == "S") return "Service Not Supported";
    return "";
}

// Takes the text apart by its marks. "%B12345^DOE^2705?;12345=2705?" gives the number "12345", the
// member "DOE", the expiry "0527" and the track text "12345=2705" with its NUL.
std::optional<SwipeData> ReadSwipe(std::string_view text) {
    const std::string t(text);
    const size_t q1 = t.find('?');
    if (q1 == std::string::npos || q1 + 2 > t.size()) return std::nullopt;
    const size_t s = q1 + 2;  // after the "?" and track 2's start sentinel
    const size_t q2 = t.find('?', s);
    if (q2 == std::string::npos) return std::nullopt;
    const size_t c1 = t.find('^');
    // The number starts after two leading characters; a "^" before that would make c1 - 2 wrap
    // round to a huge length.
    if (c1 == std::string::npos || c1 < 2) return std::nullopt;
    const size_t c2 = t.find('^', c1 + 1);
    // Four characters must follow the second "^", or the expiry would be cut from beyond the text.
    if (c2 == std::string::npos || c2 + 5 > t.size()) return std::nullopt;
    SwipeData d;
    // The NUL is added as a string of length one, because the literal "\0" would be taken as an
    // empty C string and append nothing.
    d.TrackData = t.substr(s, q2 - s) + std::string(1, '\0');
    d.CardNumber = t.substr(2, c1 - 2);
    d.CardMember = t.substr(c1 + 1, std::min<size_t>(c2 - c1 - 1, 20));
    d.ExpiryDate = t.substr(c2 + 3, 2) + t.substr(c2 + 1, 2);
    return d;
}

void PlaceMultiChargeFolder(RegisterState& st) {
    if (st.Settings.cell(SysDefCell::ChargeProgram) != ChargeMode::MultiCharge) return;
    std::string& folder = st.ChargeSettings.ProgramFolder;
    // The test ignores case and makes a repeated call harmless, since the ending is added once.
    // The folder must already end in a separator, because the text is simply joined on.
    if (rt::UCase(rt::Right(folder, 7)) != "ACTION\\") folder += "action\\";
}

std::string CardExchangeFolder(const RegisterState& st) {
    std::string folder = st.ChargeSettings.ProgramFolder;
    if (st.Settings.cell(SysDefCell::ChargeProgram) == ChargeMode::MultiCharge &&
        rt::UCase(rt::Right(folder, 7)) != "ACTION\\")
        folder += "action\\";
    return folder;
}

void SweepCardExchangeFiles(const RegisterState& st) {
    const int mode = st.Settings.cell(SysDefCell::ChargeProgram);
    const std::string folder = CardExchangeFolder(st);
    // Checked before anything is removed, and on the folder with its ending, so an empty
    // MultiCharge setting, which becomes "action\", is still refused as no full path.
    if (!CardFolderRefusal(folder).empty()) return;
    if (mode == ChargeMode::PcCharge) {
        const std::string base = folder + st.ChargeSettings.BaseName;
        FreeCardName(base + ".INP");
        FreeCardName(base + ".OUT");
        return;
    }
    if (mode != ChargeMode::XCharge && mode != ChargeMode::MultiCharge) return;
    // The station's name, an underscore and the time "hhnnss": REG2_140509.REQ and REG2_140509.ANS.
    const std::string prefix = rt::UCase(st.Station.StationName) + "_";
    for (const char* extension : {".REQ", ".ANS"}) {
        std::vector<std::string> names;
        try {
            names = files::DirList(folder + "*" + extension);
        } catch (const std::exception&) {
            // A listing that fails for one extension does not keep the other from being swept.
            continue;
        }
        for (const std::string& name : names) {
            // The exact length keeps similar station names apart. For REG2 the prefix "REG2_" has
            // 5 characters, so a name must have 5 + 6 + 4 = 15; REG2_A_140509.REQ has 17 and is
            // left to its own station.
            if (name.size() != prefix.size() + 6 + 4 || rt::UCase(name.substr(0, prefix.size())) != prefix) continue;
            FreeCardName(folder + name);
        }
    }
}

void WarnCardProgramNotRunning(RegisterState& st) {
    const int mode = st.Settings.cell(SysDefCell::ChargeProgram);
    const std::string& folder = st.ChargeSettings.ProgramFolder;
    // A missing marker, an empty one and one that cannot be examined all count as length 0.
    auto length = [](const std::string& path) -> int64_t {
        try {
            return files::FileExists(path) ? files::FileLen(path) : 0;
        } catch (const std::exception&) {
            return 0;
        }
    };
    if (mode == ChargeMode::PcCharge) {
        // The two markers are read in opposite ways: this one warns when it has content,
        // MultiCharge's when it is missing or empty.
        if (length(folder + std::string(suite::fn::PcChargeRunning)) > 0) {
            ui::Beep();
            ui::MsgBox("PC-Charge is not running.", ui::vbInformation, "Warning!");
        }
    } else if (mode == ChargeMode::MultiCharge) {
        // The marker lies in MultiCharge's own folder, the card folder less its "action\".
        const std::string own = rt::UCase(rt::Right(folder, 7)) == "ACTION\\" ? rt::Left(folder, folder.size() - 7)
                                                                              : folder;
        if (length(own + std::string(suite::fn::MultiChargeRunning)) <= 0) {
            ui::Beep();
            ui::MsgBox("MultiCharge is not running.", ui::vbInformation, "Warning!");
        }
    }
}

// Builds the rows in printing order without touching the printer or a file; WriteSlipFile takes
// the result. The date is today's, while the time comes from the transaction header.
std::vector<SlipLine> ChargeSlipLines(const RegisterState& st, const SlipEntry& e) {
    std::vector<SlipLine> lines;
    auto blank = [&] { lines.push_back(SlipLine{true, 1, "", 0, ""}); };
    auto text = [&](std::string t) { lines.push_back(SlipLine{false, 1, std::move(t), 0, ""}); };
    blank();
    for (int i = 1; i <= 4; ++i) {
        const std::string& caption = st.Settings.Captions[static_cast<size_t>(i)];
        // An empty caption takes no row, so the rows below it move up.
        if (caption.empty()) continue;
        // Centred over 42 columns; a caption too wide for that starts at column 1.
        const int column = std::max<int>(1, CenterColumn(caption, 42));
        lines.push_back(SlipLine{false, column, caption, 0, ""});
    }
    blank();
    std::string time = st.TransHeader.RecordTime;
    // A time that cannot be parsed is printed just as it is stored.
    if (const auto parsed = rt::ParseDate(st.TransHeader.RecordTime)) time = rt::Format(*parsed, "Medium Time");
    lines.push_back(SlipLine{false, 1, "   DATE: " + rt::Format(rt::Today(), "d-mmm-yy") + "   ", 27, "TIME: " + time});
    blank();
    text("Trans Type: SALE");
    const int mode = st.Settings.cell(SysDefCell::ChargeProgram);
    if (mode == ChargeMode::PcCharge) {
        text("Result: " + e.answer.Result);
        text("Authorization No.: " + e.answer.Authorization);
        text("Reference: " + e.answer.Reference);
        text("Sequence No.: " + e.answer.SequenceNumber);
        const std::string number = rt::Trim(e.answer.TransactionNumber);
        // The field comes padded from the record, so it is trimmed to find out whether the program
        // gave a number at all.
        if (!number.empty()) text("Transaction No.: " + number);
    } else if (mode == ChargeMode::XCharge || mode == ChargeMode::MultiCharge) {
        text("Result: APPROVED");
        text("Approval Code: " + e.approvalCode);
        text("Transaction No.: " + st.Numbering.NumberText);
    }
    // The slip never carries the whole number or the expiry, whatever the masking setting asks.
    const std::string number = rt::Trim(e.cardNumber);
    text("Account No.(Last 4 Digits): " + (number.size() > 4 ? number.substr(number.size() - 4) : number));
    text("Card Issuer: " + rt::Trim(e.issuer));
    text("Card Member: " + rt::Trim(e.member));
    text("Amount: " + rt::Format(e.amount, st.Station.MoneyFormat));
    blank();
    blank();
    text("Signature X____________________________");
    text("   I Agree to Pay Above Total Amount");
    text("   According to Card Issuer Agreement");
    text(" (Merchant Agreement if Credit Voucher)");
    blank();
    bool headings = false;
    for (const std::string& h : st.ChargeSettings.SlipHeadings) {
        if (h.empty()) continue;
        text(h);
        headings = true;
    }
    // Written only when at least one heading was printed. It is a text line holding one blank, so
    // WriteSlipFile does not replace it with its own blank text.
    if (headings) text(" ");
    return lines;
}

void WriteSlipFile(const RegisterState& st, const std::vector<SlipLine>& lines) {
    const std::string blankText = st.Settings.cell(SysDefCell::PrinterDriver) == 3 ? "  " : "";
    files::FileTable t;
    const int n = t.FreeFile();
    const std::string path =
        st.Station.AppPath + "\\" + std::string(suite::fn::StationFolder) + "\\" + std::string(suite::fn::LastSlip);
    // Replaced whole: a slip the disk cannot take is no slip at all, and the one before (another card's) is
    // not left to be printed again as the last.
    try {
        t.Open(path, files::Mode::Output, n, {.replaceWhole = true, .storeFile = true});
    } catch (const rt::RuntimeError&) {
        try {
            // A failure here is swallowed so that the caller receives the error of the opening,
            // not that of the clean-up.
            files::Kill(path);
        } catch (const rt::RuntimeError&) {
        }
        throw;
    }
    try {
        for (const SlipLine& l : lines) {
            if (l.blank) {
                t.Print(n, {blankText});
                continue;
            }
            std::vector<files::PrintItem> items;
            // Column 1 needs no Tab; column2 of 0 means there is no second text.
            if (l.column > 1) items.emplace_back(files::Tab{l.column});
            items.emplace_back(l.text);
            if (l.column2 > 0) {
                items.emplace_back(files::kSemi);
                items.emplace_back(files::Tab{l.column2});
                items.emplace_back(l.text2);
            }
            t.Print(n, items);
        }
        // Closing stands inside the try because it can fail too, and a slip that was not closed
        // properly is removed like one that broke off while printing.
        t.Close(n);
    } catch (...) {
        // The number is given up before the file is deleted. The check is needed because a failed
        // Close may already have released it.
        if (t.IsOpen(n)) t.Abandon(n);
        try {
            files::Kill(path);
        } catch (const rt::RuntimeError&) {
        }
        throw;
    }
}
