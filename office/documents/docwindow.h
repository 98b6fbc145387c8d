// office/documents/: the printed documents (statements, POs, consignments, labels, offsets) and their windows.
//
// What the document windows (`ARStatement`, `POPrint`, `Consign`) share on screen: the ten heading boxes,
// the number, date and subject boxes with their captions, the address boxes, "Heading Code:", the column
// captions over the preview, and the buttons Command1(0) to Command1(3), with the DocumentScreen calls
// that fill them. A window gives its layout and adds what is its own (the statement's copies frame).
//
//   class POPrint : public office::DocumentWindow { ... Command1_Click(i) forwards to the document ... };
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <array>
#include <string>
#include <vector>

#include "office/documents/docframe.h"
#include "platform/ui/form.h"

namespace office {

struct DocumentLayout {
    const char* name;                      // the window's object name
    int boxes;                             // Text2(0) to Text2(boxes - 1)
    int addressLeft, addressTop, addressPitch;
    std::array<const char*, 3> captions;   // Label1 to Label3, beside the number, date and subject boxes
    std::vector<std::pair<const char*, int>> heads;  // Label4: the preview's column captions and their X
    int headWidth;
    int previewLeft, previewTop, previewWidth, previewHeight;
    std::vector<std::pair<int, int>> buttons;        // Command1 index and its Y ("&Print" ... "E&xit")
};

class DocumentWindow : public ui::Dialog, public DocumentScreen {
public:
    DocumentWindow(const DocumentLayout& layout, QWidget* parent);

    virtual void Command1_Click(int index) = 0;

    // DocumentScreen
    void SetPreview(const std::string& text) override;
    std::string BoxText(int index) const override;
    void SetBoxText(int index, const std::string& text) override;
    void SetHeadingLabel(const std::string& code) override;
    // Print, Next and Previous (those the window has) and Exit.
    void SetButtonsEnabled(bool printNextPrevious, bool exit) override;
    void LetEventsRun() override;
    // No copies frame unless the window has one.
    void ShowCopiesFrame(bool) override {}
    std::string CopiesText() const override { return ""; }
    void SetCopiesText(const std::string&) override {}

    std::vector<QLineEdit*> Text2;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label5 = nullptr, *Label6 = nullptr;
    std::vector<QLabel*> Label4;
    QPlainTextEdit* RText1 = nullptr;
    std::array<QPushButton*, 4> Command1{};  // a window without Next and Previous leaves 1 and 2 empty
};

}  // namespace office
