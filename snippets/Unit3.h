#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class Thiddenform;
}

class Thiddenform : public QWidget {
    Q_OBJECT
public:
    explicit Thiddenform(QWidget *parent = nullptr);
    ~Thiddenform() override;

private:
    std::unique_ptr<Ui::Thiddenform> ui;
};

extern Thiddenform *hiddenform;
