#pragma once
// The about box as shown while the program starts: title, version and the
// maker, without buttons.

#include <QWidget>

namespace qlx {

class TSplash : public QWidget {
    Q_OBJECT
public:
    explicit TSplash(const QString& versionedTitle, QWidget* parent = nullptr);
};

} // namespace qlx
