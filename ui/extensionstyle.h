#pragma once
// The application's style: the one the toolkit would use, with its own
// pictures for the buttons that open a menu bar's or a toolbar's hidden
// items. The toolkit keeps those pictures as PNG files, and the first PNG it
// decodes makes it load every image plugin it has (a cost the bench's
// startup figure shows, for a button that is seldom shown); these are drawn
// instead.

#include <QProxyStyle>

class ExtensionStyle : public QProxyStyle {
    Q_OBJECT

public:
    explicit ExtensionStyle(QStyle *base);

    // Makes the application's style one of these over the style in use,
    // once; leaves the style alone when it cannot be made again by name.
    static void install();

    QIcon standardIcon(StandardPixmap which, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};
