/*
 * Packs UTF-8 error texts into a small XML document, one element per text in the order given, and
 * converts the whole to UTF-16 at the end.
 */
#include "ConfErrorDocument.h"

#include "ConfText.h"

namespace confwriter {

namespace {

std::string EscapeAttribute(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        // XML parsers turn raw line breaks and tabs in an attribute value into blanks; written as
        // character references they reach the reader unchanged.
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        case '\t':
            out += "&#9;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

std::u16string ErrorDocument(const std::vector<std::string>& errors)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<Messages>\r\n";
    for (const std::string& error : errors)
        text += "  <Message Value=\"" + EscapeAttribute(error) + "\"/>\r\n";
    text += "</Messages>\r\n";
    return Utf8ToUtf16(text);
}

} // namespace confwriter
