// A QIODevice that writes into a CreatedFile through its descriptor, for a layer that writes through Qt (a
// QPainter on a QPdfWriter, a QTextStream): the name is never opened again. A write that fails is kept
// by the file, so its Commit throws it even where Qt let the failure pass.
//
//   files::CreatedFile out = files::CreatedFile::At(path, {.way = files::Way::NewWhole});
//   files::CreatedDevice device(out);
//   QPdfWriter pdf(&device);  ...  painter.end();
//   out.commit();
//
// Header only: the file layer itself holds no Qt; its callers that use this link Qt Core.
#pragma once

#include <QIODevice>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "platform/files/create.h"
#include "platform/runtime/errors.h"

namespace files {

class CreatedDevice : public QIODevice {
public:
    explicit CreatedDevice(CreatedFile& file) : file_(file) { QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

    bool isSequential() const override { return false; }
    qint64 size() const override { return std::max<qint64>(file_.size(), pos()); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override {
        try {
            file_.writeAt(pos(), std::string_view(data, static_cast<size_t>(length)));
        } catch (const rt::RuntimeError& e) {
            setErrorString(QString::fromStdString(e.description()));
            return -1;
        }
        return length;
    }

private:
    CreatedFile& file_;
};

}  // namespace files
