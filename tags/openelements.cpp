#include "tags/openelements.h"

#include <algorithm>
#include <initializer_list>

namespace openelements {

namespace {

bool isOneOf(QStringView name, std::initializer_list<const char *> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char *n) { return name == QLatin1StringView(n); });
}

// The start tags that end an open <p> first.
bool endsParagraph(QStringView name)
{
    return isOneOf(name, {"address", "article", "aside",  "blockquote", "center", "details", "dialog", "dir",
                          "div",     "dl",      "fieldset", "figcaption", "figure", "footer",  "form",   "h1",
                          "h2",      "h3",      "h4",     "h5",         "h6",     "header",  "hgroup", "hr",
                          "li",      "dd",      "dt",     "main",       "menu",   "nav",     "ol",     "p",
                          "pre",     "listing", "plaintext", "section", "summary", "table",  "ul",     "xmp"});
}

bool isHeading(QStringView name)
{
    return name.size() == 2 && name[0] == u'h' && name[1] >= u'1' && name[1] <= u'6';
}

// The elements a search for an open one to end stops at: what is outside
// them is not ended by what is inside.
bool isScopeBoundary(QStringView name)
{
    return isOneOf(name, {"html", "table", "td", "th", "caption", "marquee", "object", "applet", "template",
                          "button", "svg", "math"});
}

class Tree {
public:
    void start(const QString &name)
    {
        if (endsParagraph(name))
            endInScope({"p"}, {});
        if (name == u"li")
            endInScope({"li"}, {"ul", "ol"});
        else if (name == u"dd" || name == u"dt")
            endInScope({"dd", "dt"}, {"dl"});
        else if (name == u"td" || name == u"th")
            endInScope({"td", "th"}, {"tr", "table"});
        else if (name == u"tr")
            endInScope({"tr", "td", "th"}, {"tbody", "thead", "tfoot", "table"});
        else if (name == u"tbody" || name == u"thead" || name == u"tfoot")
            endInScope({"tbody", "thead", "tfoot", "tr", "td", "th", "caption"}, {"table"});
        else if (name == u"option" || name == u"optgroup")
            endInScope(name == u"option" ? std::initializer_list<const char *>{"option"}
                                         : std::initializer_list<const char *>{"option", "optgroup"},
                       {"select", "datalist"});
        else if (isHeading(name) && !m_open.isEmpty() && isHeading(m_open.last()))
            m_open.removeLast();
        if (!isVoid(name))
            m_open.append(name);
    }

    // Whether an element of the name was open at all.
    bool end(const QString &name)
    {
        // The end of a table's part ends the cells inside it; any other
        // end tag inside a cell does not reach outside it.
        const bool tablePart = isOneOf(name, {"table", "tbody", "thead", "tfoot", "tr", "td", "th", "caption"});
        for (qsizetype i = m_open.size() - 1; i >= 0; --i) {
            if (m_open[i] == name) {
                m_open.resize(i);
                return true;
            }
            if (isScopeBoundary(m_open[i]) && !(tablePart && isOneOf(m_open[i], {"td", "th", "caption"})))
                return m_open.contains(name);
        }
        return false;
    }

    void clear() { m_open.clear(); }

    QList<QString> open() const { return m_open; }

private:
    // Ends the innermost open element named in `names`, and all inside
    // it, unless a scope boundary or one of `stops` comes first.
    void endInScope(std::initializer_list<const char *> names, std::initializer_list<const char *> stops)
    {
        for (qsizetype i = m_open.size() - 1; i >= 0; --i) {
            if (isOneOf(m_open[i], names)) {
                m_open.resize(i);
                return;
            }
            if (isOneOf(m_open[i], stops) || isScopeBoundary(m_open[i]))
                return;
        }
    }

    QList<QString> m_open;
};

} // namespace

bool isVoid(QStringView name)
{
    return isOneOf(name, {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "img",
                          "input", "keygen", "link", "meta", "param", "source", "track", "wbr"});
}

QList<QString> openAfter(const QList<Tag> &tags, bool fromStart)
{
    Tree tree;
    for (const Tag &tag : tags) {
        if (!tag.end)
            tree.start(tag.name);
        else if (!tree.end(tag.name) && !fromStart)
            tree.clear();
    }
    return tree.open();
}

} // namespace openelements
