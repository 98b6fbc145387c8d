// Customer address labels (`mail`): the selection (every customer, or those whose Sort Code equals a
// code), its order, the four lines of a label closed up in one pass, and the sheet of 30 labels (three
// across, ten down) shifted by the label offsets of SptOnlyData.
//
//   office::LabelSelection sel{true, "VIP", office::LabelOrder::PostalCode};
//   std::vector<db::Variant> values;
//   db::Recordset rs = customers.OpenRecordset(office::LabelQuery(sel, values), values, db::dbOpenSnapshot);
//   office::PrintLabels(st, printer, rs);        // "Nothing to Print" when the selection is empty
//
// The Sort Code is a bound value: a code holding "'" or "|" selects its customers; an empty code selects
// the customers whose Sort Code is an empty text.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "office/core/state.h"
#include "platform/db/dao.h"
#include "platform/print/printer.h"

namespace office {

enum class LabelOrder { LastName = 0, PostalCode = 1, CustomerCode = 2 };

struct LabelSelection {
    bool selected = false;   // "Pri&nt Selected Labels": only the Sort Code below
    std::string sortCode;    // SortCodeFilter
    LabelOrder order = LabelOrder::LastName;
};

// The values of the selection's WHERE: whether the Sort Code selects, and the Sort Code.
std::vector<db::Variant> LabelSelectionValues(const LabelSelection& selection);
// The selection's SQL with its values.
std::string LabelQuery(const LabelSelection& selection, std::vector<db::Variant>& values);

// mail.loadlabellines: name, company, address and city line, trimmed; a city line of only "," is empty;
// one pass closes up lines 0 to 2 (company and address both empty leave a gap).
std::array<std::string, 4> LabelLines(const std::string& firstName, const std::string& lastName,
                                      const std::string& company, const std::string& address,
                                      const std::string& city, const std::string& state,
                                      const std::string& postalCode);

// The sheet's geometry in twips.
inline constexpr int kLabelsAcross = 3;
inline constexpr int kLabelsDown = 10;
inline constexpr int kLabelLeft = 100;
inline constexpr int kLabelColumnPitch = 3960;
inline constexpr int kLabelTop = 745;
inline constexpr int kLabelRowPitch = 1440;
inline constexpr int kLabelLinePitch = 220;
inline constexpr int kLabelDropWithoutLine4 = 90;
inline constexpr int kLabelWidthLimit = 3380;

// mail.setlabelfont: 4 Times New Roman 10 point, 3 Times New Roman 8 point.
void setlabelfont(prn::Printer& printer, int number);

// mail.printlabels over the selection's rows, from the first: one print job, a new page after each 30.
// False when nothing was printed: an empty selection ("Nothing to Print") or a printer that failed
// ("Printing Error"; the job is aborted).
bool PrintLabels(const OfficeState& st, prn::Printer& printer, db::Recordset& rows);
// The same over the selection read forward from `customers` as the labels are placed: no more of the
// customers is in memory than the label being made, whatever their number.
bool PrintLabels(const OfficeState& st, prn::Printer& printer, db::Database& customers,
                 const LabelSelection& selection);

}  // namespace office
