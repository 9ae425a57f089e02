/*
 * Turns the UTF-16 text of config.xml into a ConfDocument, collecting readable faults rather than
 * stopping at the first bad attribute. ReadConfDocument has libxml2 build a tree, then passes the
 * root to ReadMaster, ReadAssemblies and ReadDevices, which walk down the elements with OnlyChild
 * and Children. At each element an ElementReader converts attribute texts to typed fields and adds
 * its faults to the one error list that the whole walk shares. The walk goes on after a faulty
 * field, so the model may be half filled and counts only when ReadConfDocument returns true.
 */
#include "ConfDocumentReader.h"

#include "ConfText.h"
#include "TextCodec.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <limits>
#include <memory>
#include <optional>

namespace confwriter {

namespace {

// A larger document is no configuration of one channel.
constexpr size_t kMaxDocumentUnits = size_t(16) << 20;
// Past this many, further faults add nothing the user can act on.
constexpr size_t kMaxErrors = 32;

struct DocFree
{
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
// Freeing a parser context leaves the document parsed with it alone, so the tree has its own owner
// in DocFree.
struct ContextFree
{
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};
// A string from xmlGetProp belongs to the caller and comes from libxml2's allocator, so it goes
// back through xmlFree and not through delete.
struct XmlCharFree
{
    void operator()(xmlChar* text) const { xmlFree(text); }
};

// Accepts null, so a document's root can be tested without a check first. libxml2 keeps a
// namespace prefix apart from node->name, so only the local name is compared.
bool NameIs(const xmlNode* node, const char* name)
{
    return node != nullptr && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

std::string NameOf(const xmlAttr* attribute)
{
    return reinterpret_cast<const char*>(attribute->name);
}

// The element children of the node with that name, in document order.
std::vector<xmlNode*> Children(const xmlNode* node, const char* name)
{
    // A null node gives an empty list. Callers rely on this: they pass on the null of a failed
    // OnlyChild and their loop simply does not run.
    std::vector<xmlNode*> found;
    // The sibling list also holds the blanks and comments between elements, hence the test of the
    // type.
    for (xmlNode* child = node ? node->children : nullptr; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && NameIs(child, name))
            found.push_back(child);
    }
    return found;
}

// The checked reads of one element's attributes; each fault is recorded
// with the element's place in the document.
class ElementReader
{
public:
    // Holds the node and the error list without owning them, so a reader must not outlive the tree
    // or the list. The place text is its own copy.
    ElementReader(const xmlNode* node, std::string where, std::vector<std::string>& errors)
        : m_node(node), m_where(std::move(where)), m_errors(errors)
    {
    }

    const std::string& where() const { return m_where; }

    // Unset means that the attribute is not there; one written as "" gives an empty string. Only a
    // missing attribute that is required is recorded as a fault.
    std::optional<std::string> text(const char* attribute, bool required = true)
    {
        std::unique_ptr<xmlChar, XmlCharFree> value(
            xmlGetProp(m_node, reinterpret_cast<const xmlChar*>(attribute)));
        if (!value) {
            if (required)
                fail(attribute, "is missing");
            return std::nullopt;
        }
        return std::string(reinterpret_cast<const char*>(value.get()));
    }

    // A number as "%lu" or "0x%X" writes it, at most the largest T.
    template <typename T> bool number(const char* attribute, T& out, bool required = true)
    {
        // out is written only after the checks have passed, so a failed read leaves the field at
        // its earlier value. A missing optional attribute returns true, also with out untouched.
        const std::optional<std::string> value = text(attribute, required);
        if (!value)
            return !required;
        const std::optional<uint64_t> parsed = ParseNumber(*value);
        if (!parsed) {
            fail(attribute, "\"" + *value + "\" is not a number");
            return false;
        }
        // The parsed value is still 64 bits wide here, so nothing has been cut off yet: "65536"
        // for a uint16_t is refused as not fitting in 16 bits instead of becoming 0.
        if (*parsed > std::numeric_limits<T>::max()) {
            fail(attribute, *value + " does not fit in " + std::to_string(sizeof(T) * 8) + " bits");
            return false;
        }
        out = static_cast<T>(*parsed);
        return true;
    }

    // Bytes as two hexadecimal digits each, separated by single blanks.
    bool bytes(const char* attribute, std::vector<uint8_t>& out)
    {
        // An attribute that is present but empty is a valid list of no bytes; a missing one is a
        // fault.
        const std::optional<std::string> value = text(attribute);
        if (!value)
            return false;
        if (!ParseBytes(*value, out)) {
            fail(attribute, "\"" + *value + "\" is not a list of hexadecimal bytes");
            return false;
        }
        return true;
    }

    bool address(const char* attribute, uint32_t& out)
    {
        const std::optional<std::string> value = text(attribute);
        if (!value)
            return false;
        if (!ParseAddress(*value, out)) {
            fail(attribute, "\"" + *value + "\" is not an IPv4 address");
            return false;
        }
        return true;
    }

    // Faults past the limit are dropped without a trace. The list already holds entries by then,
    // so ReadConfDocument still returns false.
    void fail(const std::string& attribute, const std::string& reason)
    {
        if (m_errors.size() < kMaxErrors)
            m_errors.push_back("config.xml, " + m_where + ", attribute \"" + attribute + "\": " + reason +
                               ".");
    }

    // Public and static because ReadTriggerAndTransport also applies it to the digits inside an
    // attribute's name, where there is no value to read.
    static std::optional<uint64_t> ParseNumber(const std::string& text)
    {
        const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
        const size_t start = hex ? 2 : 0;
        // Sixteen digits, leading zeros included, keep the sum within 64 bits: sixteen hexadecimal
        // digits fill them exactly, and sixteen nines are far below 2^64. Empty text is refused
        // here. A bare "0x" is too short to count as hexadecimal, so it is read as decimal and
        // fails at the 'x'.
        if (text.size() == start || text.size() - start > 16)
            return std::nullopt;
        uint64_t value = 0;
        for (size_t i = start; i < text.size(); ++i) {
            const int digit =
                hex ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
            if (digit < 0)
                return std::nullopt;
            // For "0x1F" value becomes 1, then 1 * 16 + 15 = 31.
            value = value * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
        }
        return value;
    }

private:
    // Returns -1 for a character that is no hexadecimal digit; callers test for a negative result
    // before they use it.
    static int HexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    }

    static bool ParseBytes(const std::string& text, std::vector<uint8_t>& out)
    {
        out.clear();
        if (text.empty())
            return true;
        // A list of n bytes takes 3n - 1 characters, which leaves 2 on division by 3: "20 04 24"
        // has 8. The test also keeps text[at + 1] inside the text for the last pair.
        if (text.size() % 3 != 2)
            return false;
        for (size_t at = 0; at < text.size(); at += 3) {
            const int high = HexDigit(text[at]);
            const int low = HexDigit(text[at + 1]);
            // The blank is demanded only between pairs, as nothing follows the last one. When a
            // later pair fails, out already holds the bytes before it, so its content counts only
            // on true.
            if (high < 0 || low < 0 || (at + 2 < text.size() && text[at + 2] != ' '))
                return false;
            out.push_back(static_cast<uint8_t>(high * 16 + low));
        }
        return true;
    }

    // Builds the address with its first part in the highest byte: "192.168.  1. 10" gives
    // 0xC0A8010A. out is assigned last and so changes only on success.
    static bool ParseAddress(const std::string& text, uint32_t& out)
    {
        uint32_t value = 0;
        size_t at = 0;
        for (int part = 0; part < 4; ++part) {
            if (part != 0) {
                if (at >= text.size() || text[at] != '.')
                    return false;
                ++at;
            }
            // The display form pads each part with blanks ("192.168.  1. 10").
            while (at < text.size() && text[at] == ' ')
                ++at;
            const size_t start = at;
            uint32_t number = 0;
            // Taking at most three digits keeps number at 999 or less. A fourth digit stays unread
            // and then fails, either as a missing dot or at the check for leftover text.
            while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 3)
                number = number * 10 + static_cast<uint32_t>(text[at++] - '0');
            if (at == start || number > 255)
                return false;
            value = (value << 8) | number;
        }
        // Text after the fourth part refuses the address, even a trailing blank.
        if (at != text.size())
            return false;
        out = value;
        return true;
    }

    const xmlNode* m_node;
    std::string m_where;
    std::vector<std::string>& m_errors;
};

// The one child of that name; a missing or doubled one is an error.
xmlNode* OnlyChild(const xmlNode* node, const char* name, const std::string& where,
                   std::vector<std::string>& errors)
{
    // A null parent has no children, so the element is reported as missing. For callers a null
    // result means that the fault is already dealt with and that they only have to skip the
    // element.
    const std::vector<xmlNode*> found = Children(node, name);
    if (found.size() == 1)
        return found.front();
    if (errors.size() < kMaxErrors)
        errors.push_back("config.xml, " + where + ": " +
                         (found.empty()
                              ? "the element <" + std::string(name) + "> is missing."
                              : "the element <" + std::string(name) + "> is given more than once."));
    return nullptr;
}

// Reads the three elements that hold the module's own settings. The results of number() are
// ignored on purpose: the fault is in the list already, and the remaining attributes still get
// checked in the same run.
void ReadMaster(const xmlNode* root, ConfMaster& master, std::vector<std::string>& errors)
{
    if (const xmlNode* header = OnlyChild(root, "Header", "element <EtherNetIP>", errors)) {
        ElementReader reader(header, "element <Header>", errors);
        reader.number("wEIPVersion", master.wEIPVersion);
        reader.number("wProductType", master.wProductType);
    }
    if (const xmlNode* node = OnlyChild(root, "Master", "element <EtherNetIP>", errors)) {
        ElementReader reader(node, "element <Master>", errors);
        reader.number("byAllowReset", master.byAllowReset);
        reader.number("byIOEnableDisable", master.byIOEnableDisable);
        reader.number("byAlignment", master.byAlignment);
        reader.number("dwFWIOOpenTimeout", master.dwFWIOOpenTimeout);
        reader.number("dwFWEMOpenTimeout", master.dwFWEMOpenTimeout);
        reader.number("wEMReqTimeout", master.wEMReqTimeout);
        reader.number("dwEmConnectedRPI", master.dwEmConnectedRPI);
    }
    if (const xmlNode* scanner = OnlyChild(root, "CommonScanner", "element <EtherNetIP>", errors)) {
        ElementReader reader(scanner, "element <CommonScanner>", errors);
        // Going through a 16-bit variable holds the number to 65535, although WriteParameters
        // stores the field in 32 bits.
        uint16_t connections = 0;
        reader.number("wEIPConnectionsNumber", connections);
        master.wEIPConnectionsNumber = connections;
    }
}

void ReadAssemblies(const xmlNode* root, std::vector<ConfAssembly>& assemblies,
                    std::vector<std::string>& errors)
{
    const xmlNode* list = OnlyChild(root, "LocalSlaveList", "element <EtherNetIP>", errors);
    int index = 0;
    for (const xmlNode* node : Children(list, "Assembly")) {
        ConfAssembly assembly;
        // Counts from 1 in document order. PlaceAssemblies uses the same index to name the element
        // in its own errors.
        assembly.index = ++index;
        ElementReader reader(node, "element <Assembly> " + std::to_string(index), errors);
        reader.number("wInstance", assembly.wInstance);
        reader.number("wAssemblyType", assembly.wAssemblyType);
        reader.number("wRealTimeFormat", assembly.wRealTimeFormat);
        reader.number("wDataSize", assembly.wDataSize);
        reader.number("wLocalSlaveID", assembly.wLocalSlaveID);
        reader.number("wLSCnxID", assembly.wLSCnxID);
        reader.number("byConnectionDisable", assembly.byConnectionDisable);
        assemblies.push_back(assembly);
    }
}

// An attribute whose value must be "1", as the marks of sizes, connection
// types and priorities are written.
bool IsMark(ElementReader& reader, const std::string& name, const std::string& value)
{
    if (value == "1")
        return true;
    reader.fail(name, "\"" + value + "\" is not 1");
    return false;
}

// The document makes a choice by which attribute is present, not by its value. This pairs such an
// attribute name with the code that the binary record stores.
struct MarkName
{
    const char* name;
    uint8_t value;
};

// NetworkWord shifts these codes, and those of the priorities below, into two-bit places of one
// word, so a code above 3 would spill into the neighbouring bits.
constexpr MarkName kConnectionTypes[] = {
    {"connectionTypeNULL", 0}, {"connectionTypeMulticast", 1}, {"connectionTypePoint2Point", 2}};
constexpr MarkName kPriorities[] = {
    {"priorityLow", 0}, {"priorityHigh", 1}, {"priorityScheduled", 2}, {"priorityUrgent", 3}};
constexpr MarkName kTriggers[] = {
    {"triggerCyclic", 0}, {"triggerChangeOfState", 1}, {"triggerApplication", 2}};
// Unlike the other codes these go into the connection record unshifted. The bare "transportType"
// can stand beside the longer names because ReadMark compares whole names, not beginnings.
constexpr MarkName kTransports[] = {{"transportTypeListenOnly", 1},
                                    {"transportTypeInputOnly", 2},
                                    {"transportTypeExclusiveOwner", 4},
                                    {"transportTypeRedundantOwner", 8},
                                    {"transportType", 0}};

// The value of the mark among the names that the element carries; a second
// mark of the same kind is an error. Unset when none is there.
std::optional<uint8_t> ReadMark(const xmlNode* node, ElementReader& reader, const MarkName* marks,
                                size_t count, const char* kind)
{
    // The result is also unset after a mark whose value is not 1 or after a second mark of the
    // kind. Both have been recorded by then, so a caller's value_or(0) supplies a filler and hides
    // no error.
    std::optional<uint8_t> found;
    for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
        const std::string name = NameOf(attribute);
        for (size_t i = 0; i < count; ++i) {
            if (name != marks[i].name)
                continue;
            if (!IsMark(reader, name, *reader.text(marks[i].name)))
                return std::nullopt;
            if (found) {
                reader.fail(name, std::string("a second ") + kind);
                return std::nullopt;
            }
            found = marks[i].value;
        }
    }
    return found;
}

void ReadDirection(const xmlNode* connection, const char* name, const std::string& where,
                   ConfDirection& direction, std::vector<std::string>& errors)
{
    const xmlNode* node = OnlyChild(connection, name, where, errors);
    if (!node)
        return;
    // The place grows with each level, so a fault in an inner element names its device, connection
    // and direction as well.
    const std::string here = where + ", <" + name + ">";
    ElementReader reader(node, here, errors);
    reader.number("rpi", direction.rpi);
    if (const xmlNode* parameters = OnlyChild(node, "ConnectionParameters", here, errors)) {
        ElementReader inner(parameters, here + ", <ConnectionParameters>", errors);
        inner.number("realTimeTransferFormat", direction.realTimeTransferFormat);
        // Only variableSize maps to 1, so an element with neither mark counts as having a fixed
        // size.
        const MarkName sizes[] = {{"fixedSize", 0}, {"variableSize", 1}};
        direction.variableSize = ReadMark(parameters, inner, sizes, 2, "size type").value_or(0) == 1;
        direction.connectionType =
            ReadMark(parameters, inner, kConnectionTypes, std::size(kConnectionTypes), "connection type")
                .value_or(0);
        direction.priority =
            ReadMark(parameters, inner, kPriorities, std::size(kPriorities), "priority").value_or(0);
    }
    if (const xmlNode* size = OnlyChild(node, "Size", here, errors)) {
        ElementReader inner(size, here + ", <Size>", errors);
        inner.number("Constant", direction.size);
        // Presence is kept apart from the value because NetworkSize in the image writer works the
        // size out when the attribute is absent, while a given 0 is taken as written.
        direction.hasNetworkSize =
            xmlHasProp(size, reinterpret_cast<const xmlChar*>("networkSize")) != nullptr;
        if (direction.hasNetworkSize)
            inner.number("networkSize", direction.networkSize);
    }
}

void ReadTriggerAndTransport(const xmlNode* node, const std::string& where, ConfConnection& connection,
                             std::vector<std::string>& errors)
{
    ElementReader reader(node, where + ", <TriggerAndTransport>", errors);
    // Stays 0 when the attribute cannot be read, so the connection is then marked as not a server.
    // The second test runs only on a value that was read, which avoids two faults for one mistake.
    uint8_t server = 0;
    if (reader.number("server", server) && server > 1)
        reader.fail("server", std::to_string(server) + " is neither 0 nor 1");
    connection.server = server == 1;
    bool hasClass = false;
    for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
        const std::string name = NameOf(attribute);
        // The transport class is part of the attribute's name: class3="1" selects class 3. What
        // follows the five letters of "class" is parsed as a number.
        if (name.rfind("class", 0) != 0)
            continue;
        const std::optional<uint64_t> number = ElementReader::ParseNumber(name.substr(5));
        // A parsed number means that at least one character follows "class", so name[5] exists. A
        // leading zero passes only when it stands alone: class0 is accepted, class01 and class0x1
        // are not. The limit of 15 matches the four low bits that WriteConnection leaves for the
        // class.
        if (!number || (name[5] == '0' && name.size() > 6) || *number > 15) {
            reader.fail(name, "names no transport class from 0 to 15");
            continue;
        }
        if (!IsMark(reader, name, *reader.text(name.c_str())))
            continue;
        if (hasClass)
            reader.fail(name, "a second transport class");
        hasClass = true;
        connection.transportClass = static_cast<uint8_t>(*number);
    }
    if (!hasClass)
        reader.fail("class", "no transport class is given");
    // A trigger has to be given, whereas a missing transport type quietly becomes 0.
    const std::optional<uint8_t> trigger = ReadMark(node, reader, kTriggers, std::size(kTriggers), "trigger");
    if (!trigger)
        reader.fail("trigger", "no trigger of Cyclic, ChangeOfState or Application is given");
    connection.trigger = trigger.value_or(0);
    connection.transport =
        ReadMark(node, reader, kTransports, std::size(kTransports), "transport type").value_or(0);
}

void ReadRackOption(ElementReader& reader, ConfConnection& connection)
{
    // The attribute is optional, and without it connection.rack keeps its default. The text must
    // match one of the four names exactly, including case. PlaceConnections later uses the kind to
    // decide whether the connection takes up image bytes of its own.
    const std::optional<std::string> rack = reader.text("szRackOpt", false);
    if (!rack)
        return;
    struct Kind
    {
        const char* text;
        RackKind kind;
    };
    for (const Kind& kind :
         {Kind{"Point_Module", RackKind::PointModule}, Kind{"Flex_Module", RackKind::FlexModule},
          Kind{"Point_Device", RackKind::PointDevice}, Kind{"Flex_Device", RackKind::FlexDevice}}) {
        if (*rack == kind.text) {
            connection.rack = kind.kind;
            return;
        }
    }
    reader.fail("szRackOpt", "\"" + *rack + "\" is no rack option");
}

void ReadConfigData(const xmlNode* connection, const char* name, const std::string& where,
                    std::vector<uint8_t>& out, std::vector<std::string>& errors)
{
    // The element itself is required even when a connection has no configuration data; its Value
    // may then be empty.
    if (const xmlNode* node = OnlyChild(connection, name, where, errors)) {
        ElementReader reader(node, where + ", <" + name + ">", errors);
        reader.bytes("Value", out);
    }
}

ConfConnection ReadConnection(const xmlNode* node, const std::string& where, int index,
                              std::vector<std::string>& errors)
{
    // No fault ends the reading of a connection: each part is read in turn, so one run can report
    // faults in several of them.
    ConfConnection connection;
    connection.index = index;
    ElementReader reader(node, where, errors);
    reader.number("wLSCnxID", connection.wLSCnxID);
    reader.number("wVendorId", connection.wVendorId);
    reader.number("wProductType", connection.wProductType);
    reader.number("wProductCode", connection.wProductCode);
    reader.number("byMajorRev", connection.byMajorRev);
    reader.number("byMinorRev", connection.byMinorRev);
    reader.number("byConnectionDisable", connection.byConnectionDisable);
    reader.number("byTimeOutMultiplier", connection.byTimeOutMultiplier);
    // libxml2 hands out UTF-8. The name is kept as UTF-16 because the record counts and stores
    // UTF-16 units.
    if (const std::optional<std::string> name = reader.text("connectionNameString"))
        connection.name = Utf8ToUtf16(*name);
    reader.bytes("ePath", connection.path);
    ReadRackOption(reader, connection);
    ReadConfigData(node, "Config1", where, connection.config1, errors);
    ReadConfigData(node, "Config2", where, connection.config2, errors);
    if (const xmlNode* trigger = OnlyChild(node, "TriggerAndTransport", where, errors))
        ReadTriggerAndTransport(trigger, where, connection, errors);
    ReadDirection(node, "Originator2TargetParameters", where, connection.originatorToTarget, errors);
    ReadDirection(node, "Target2OriginatorParameters", where, connection.targetToOriginator, errors);
    return connection;
}

// WriteDevice fills the rest of a fixed-length record after the path, so a longer path has to be
// refused before it gets there.
constexpr size_t kDevicePathRoom = 8;

ConfDevice ReadDevice(const xmlNode* node, int index, std::vector<std::string>& errors)
{
    ConfDevice device;
    device.index = index;
    const std::string where = "element <Device> " + std::to_string(index);
    ElementReader reader(node, where, errors);
    // The image writer stores wDeviceNumber + 1 in 16 bits, so 65535 would wrap around to 0.
    if (reader.number("wDeviceNumber", device.wDeviceNumber) && device.wDeviceNumber == 0xFFFF)
        reader.fail("wDeviceNumber", "65535 is no device number");
    reader.address("szIPAddr", device.ipAddress);
    reader.number("wVendorId", device.wVendorId);
    reader.number("dwOriSerialNum", device.dwOriSerialNum);
    reader.number("dwRPIOT", device.dwRPIOT);
    reader.number("dwNetOTConnId", device.dwNetOTConnId);
    reader.number("wNetOTConnParam", device.wNetOTConnParam);
    reader.number("dwRPITO", device.dwRPITO);
    reader.number("dwNetTOConnId", device.dwNetTOConnId);
    reader.number("wNetTOConnParam", device.wNetTOConnParam);
    reader.number("byConnTimeOutX", device.byConnTimeOutX);
    reader.number("byTransClass", device.byTransClass);
    uint16_t pathSize = 0;
    // The stated size is compared with the path only when both were read, so that one fault does
    // not bring a second, misleading one. "20 06 24 01" needs a wPathByteSize of 4.
    const bool sized = reader.number("wPathByteSize", pathSize);
    if (reader.bytes("byPath", device.path) && sized) {
        if (device.path.size() != pathSize)
            reader.fail("byPath", std::to_string(device.path.size()) +
                                      " bytes are given where wPathByteSize says " +
                                      std::to_string(pathSize));
        else if (pathSize > kDevicePathRoom)
            reader.fail("wPathByteSize",
                        std::to_string(pathSize) + " bytes do not fit in the 8 of the record");
    }
    const xmlNode* list = OnlyChild(node, "ConnectionList", where, errors);
    // Starts again for each device, so a connection is named by its place within its device.
    int connectionIndex = 0;
    for (const xmlNode* connection : Children(list, "Connection")) {
        ++connectionIndex;
        device.connections.push_back(
            ReadConnection(connection, where + ", <Connection> " + std::to_string(connectionIndex),
                           connectionIndex, errors));
    }
    return device;
}

void ReadDevices(const xmlNode* root, std::vector<ConfDevice>& devices, std::vector<std::string>& errors)
{
    const xmlNode* list = OnlyChild(root, "DeviceList", "element <EtherNetIP>", errors);
    int index = 0;
    for (const xmlNode* node : Children(list, "Device"))
        devices.push_back(ReadDevice(node, ++index, errors));
}

// libxml2 ends its messages with a newline; it is stripped so that the text can close with a full
// stop. For parser errors int2 holds the column.
std::string ParseErrorText(const xmlError* error)
{
    if (error == nullptr || error->message == nullptr)
        return "config.xml is not well-formed XML.";
    std::string message = error->message;
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return "config.xml is not well-formed XML (line " + std::to_string(error->line) + ", column " +
           std::to_string(error->int2) + "): " + message + ".";
}

} // namespace

bool ReadConfDocument(std::u16string_view text, ConfDocument& document, std::vector<std::string>& errors)
{
    // Earlier content of document is dropped, but errors is not cleared. It must come in empty,
    // because the result at the end is simply whether it is still empty.
    document = ConfDocument{};
    // The limit is 16,777,216 units, or 33,554,432 bytes once encoded, which keeps the cast of the
    // byte count to int further down in range.
    if (text.empty() || text.size() > kMaxDocumentUnits) {
        errors.push_back(text.empty() ? "config.xml is empty." : "config.xml is too large.");
        return false;
    }
    const std::string bytes = korvo::textcodec::utf16LittleEndian(text);
    std::unique_ptr<xmlParserCtxt, ContextFree> context(xmlNewParserCtxt());
    if (!context) {
        errors.push_back("config.xml could not be read: out of memory.");
        return false;
    }
    // The two last options keep libxml2 from printing faults itself. The context still records the
    // last one, and ParseErrorText reads it from there, so the context has to be alive at that
    // point.
    std::unique_ptr<xmlDoc, DocFree> doc(xmlCtxtReadMemory(
        context.get(), bytes.data(), static_cast<int>(bytes.size()), "config.xml", "UTF-16LE",
        XML_PARSE_NONET | XML_PARSE_IGNORE_ENC | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc) {
        errors.push_back(ParseErrorText(xmlCtxtGetLastError(context.get())));
        return false;
    }
    // libxml2 notes a declaration in these two members while it parses, so they can be tested only
    // once the tree exists.
    if (doc->intSubset != nullptr || doc->extSubset != nullptr) {
        errors.push_back("config.xml holds a document type declaration, which a configuration never has.");
        return false;
    }
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!NameIs(root, "EtherNetIP")) {
        errors.push_back("config.xml: the root element is not <EtherNetIP>.");
        return false;
    }
    // The three parts do not depend on each other and all run, whatever faults an earlier one has
    // found.
    ReadMaster(root, document.master, errors);
    ReadAssemblies(root, document.assemblies, errors);
    ReadDevices(root, document.devices, errors);
    return errors.empty();
}

} // namespace confwriter
