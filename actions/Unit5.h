/*
 * A widget that owns its Ui::TForm5 object, a type left incomplete here.
 */
#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class TForm5;
}

class TForm5 : public QWidget {
    Q_OBJECT
public:
    explicit TForm5(QWidget *parent = nullptr);
    /* Defined where Ui::TForm5 is complete, because unique_ptr must delete it there. */
    ~TForm5() override;

private:
    std::unique_ptr<Ui::TForm5> ui;
};

extern TForm5 *Form5;
