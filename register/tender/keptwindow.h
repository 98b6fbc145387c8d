// The end of a showing of a window that is made once and shown again for every transaction.
#pragma once

#include <QDialog>

// Ends the window's modal run with result `r` as QDialog::done does, but hides the window in place of
// closing it: a closed window lets go of its system window and its painted image, which its next
// showing would make and paint whole again. A window closed from outside still closes.
inline void HideAsDone(QDialog& window, int r) {
    window.setResult(r);
    window.hide();  // ends exec()
    if (r == QDialog::Accepted) emit window.accepted();
    else if (r == QDialog::Rejected) emit window.rejected();
    emit window.finished(r);
}
