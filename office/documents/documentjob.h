// What the single-subject documents (the purchase order, the consignment settlement) share: their three
// databases (the rows', the subjects' and info.mdb), the showing of the first preview, the print course of
// one job and the paging of the printed body (42 lines on the first page, 63 on each further one, below a
// blank line and the repeated column heads).
//
//   class PurchaseOrderDocument : public office::DocumentJob { ... SumAR, printtop, printcolumnheads ... };
//   Show("po.mdb", "vendor.mdb");    // Form_Load's end: the preview
//   PrintJob();                      // Print: top block, heads, body, EndDoc; a failure aborts the job
#pragma once

#include <cstdint>
#include <string>

#include "office/documents/docframe.h"

namespace office {

class DocumentJob {
public:
    DocumentJob(const DocumentJob&) = delete;
    DocumentJob& operator=(const DocumentJob&) = delete;

    int16_t PrintMode = 0;
    std::string HeadingCode;

    // The body of the document: the preview (PrintMode 0) or the printed lines (1). False when it ended
    // after an error (shown).
    virtual bool SumAR() = 0;
    // Form_Unload: lets go of the databases.
    void Close();

protected:
    DocumentJob(OfficeState& st, DocumentScreen& screen, prn::Printer& printer);
    virtual ~DocumentJob();

    virtual void printtop() = 0;
    virtual void printcolumnheads() = 0;
    // Opens the databases and shows the preview (with PrintMode 0).
    void Show(const char* rows, const char* subjects);
    // One print job of the whole document. False when it was not delivered.
    bool PrintJob();
    // The body's paging: StartBody before the first line, LineDone after each printed line.
    void StartBody();
    void LineDone();

    OfficeState& st_;
    DocumentScreen& screen_;
    prn::Printer& printer_;
    db::Database rowsDb_, subjectsDb_, infoDb_;

private:
    int lineCount_ = 0;
    int pageLimit_ = DocumentFrame::kFirstPageLines;
};

}  // namespace office
