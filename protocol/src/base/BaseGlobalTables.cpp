/*
 * Holds two fixed text lists, a key test built on the first of them, and a byte reversal. Each
 * list is a function-local static that is built on the first call and handed out by const
 * reference, so later calls cost no copying. The key test reads the keyword list through its
 * accessor and then falls back on a substring search. The status texts carry no codes of their
 * own: the position in the list is the code.
 */
#include "BaseGlobalTables.h"

#include "wire/ByteOrder.h"

// The reference stays valid until the statics are destroyed at program exit, so callers may keep
// it instead of copying the list.
const QStringList& GetEdsKeywords()
{
    // Spelled in upper case, but the lookup below ignores case, so the spelling here matters only
    // to callers that read the list directly.
    static const QStringList keywords{
        QStringLiteral("FILE"),
        QStringLiteral("DESCTEXT"),
        QStringLiteral("CREATEDATE"),
        QStringLiteral("CREATETIME"),
        QStringLiteral("MODDATE"),
        QStringLiteral("MODTIME"),
        QStringLiteral("REVISION"),
        QStringLiteral("DEVICE"),
        QStringLiteral("VENDNAME"),
        QStringLiteral("PRODTYPESTR"),
        QStringLiteral("MAJREV"),
        QStringLiteral("MINREV"),
        QStringLiteral("PRODNAME"),
        QStringLiteral("CATALOG"),
        QStringLiteral("INF_FILE_NAME"),
        QStringLiteral("CAPACITY"),
        QStringLiteral("TSPEC"),
        QStringLiteral("CONNOVERHEAD"),
        QStringLiteral("MAXCIPCONNECTIONS"),
        QStringLiteral("MAXIOCONNECTIONS"),
        QStringLiteral("MAXMSGCONNECTIONS"),
        QStringLiteral("MAXIOPRODUCERS"),
        QStringLiteral("MAXIOCONSUMERS"),
        QStringLiteral("MAXIOPRODUCECONSUME"),
        QStringLiteral("MAXIOMCASTPRODUCERS"),
        QStringLiteral("MAXIOMCASTCONSUMERS"),
        QStringLiteral("MAXCONSUMERSPERMCAST"),
        QStringLiteral("TCP/IPINTERFACECLASS"),
        QStringLiteral("READY_FOR_CONN_TIME"),
        QStringLiteral("CIP_CONN_TIME"),
        QStringLiteral("CONN_ORI_TIME"),
    };
    return keywords;
}

// Two steps decide: a whole-key match against the table, then a search for three fragments
// anywhere in the key. An empty key fails both and gives false.
bool IsEdsInformationKeyword(const QString& key)
{
    // Compares whole entries, so "modtime" matches MODTIME while "MODTIME2" does not.
    if (GetEdsKeywords().contains(key, Qt::CaseInsensitive))
        return true;
    // Catches numbered or extended keys. "Tspec12" is no table entry, but its upper-case form
    // "TSPEC12" contains "TSPEC", so the answer is true.
    const QString upper = key.toUpper();
    return upper.contains(QLatin1String("TSPEC")) || upper.contains(QLatin1String("ENETQCO")) ||
           upper.contains(QLatin1String("ENETQCT"));
}

// Use the status code as the index, after checking it against the size: code 0x08 gives "Service
// not supported", while 0x2B is already one past the last entry.
const QStringList& GetCipGeneralStatusTexts()
{
    // Order is the contract here. Inserting or removing an entry shifts the text of every later
    // code, which is why 0x23 and 0x24 keep their places with a filler text. Adjacent literals
    // inside one QStringLiteral join into a single entry, so a long text still takes one index.
    static const QStringList texts{
        QStringLiteral("OK"),
        QStringLiteral("Connection failure "),
        QStringLiteral("Resources needed for the object to perform the requested service were unavailable"),
        QStringLiteral("Invalid parameter value"),
        QStringLiteral("Path segment error"),
        QStringLiteral("Path destination unknown"),
        QStringLiteral("Only part of the expected data was transferred"),
        QStringLiteral("Connection lost"),
        QStringLiteral("Service not supported"),
        QStringLiteral("Invalid attribute value"),
        QStringLiteral("Attribute list error. An attribute in the Get_Attribute_List or Set_Attribute_List "
                       "response has a non-zero status."),
        QStringLiteral("Already in requested mode/state. The object is already in the mode/state being "
                       "requested by the service"),
        QStringLiteral(
            "Object state conflict. The object cannot perform the requested service in its current "
            "mode/state"),
        QStringLiteral("Object already exists"),
        QStringLiteral("Attribute not settable"),
        QStringLiteral("Privilege violation"),
        QStringLiteral("Device state conflict. The device current mode/state prohibits the execution of the "
                       "requested service."),
        QStringLiteral("Reply data too large"),
        QStringLiteral("Fragmentation of a primitive value"),
        QStringLiteral("Not enough data"),
        QStringLiteral("Attribute not supported"),
        QStringLiteral("Too much data"),
        QStringLiteral("Object does not exist"),
        QStringLiteral("Service fragmentation sequence not in progress"),
        QStringLiteral(
            "No stored attribute data. The attribute data of this object was not saved prior to the "
            "requested service."),
        QStringLiteral("Store operation failure. The attribute data of this object was not saved due to a "
                       "failure during the attempt."),
        QStringLiteral("Routing failure, request packet too large"),
        QStringLiteral("Routing failure, response packet too large"),
        QStringLiteral("Missing attribute list entry data. The service did not supply an attribute in a list "
                       "of attributes that was needed by the service to perform the requested behavior."),
        QStringLiteral("Invalid attribute value list "),
        QStringLiteral("Embedded service error"),
        QStringLiteral("Vendor specific error"),
        QStringLiteral("Invalid parameter"),
        QStringLiteral("Write-once vallue or medium already written"),
        QStringLiteral("Invalid Reply Received"),
        QStringLiteral("Unknown General Status !!"),
        QStringLiteral("Unknown General Status !!"),
        QStringLiteral(
            "Key Failure in path. The Key Segment that was included as the first segment in the path "
            "does not match the destination module."),
        QStringLiteral("Path Size Invalid"),
        QStringLiteral(
            "Unexpected attribute in list. An attempt was made to set an attribute that is not able "
            "to be set at this time."),
        QStringLiteral("Invalid Member ID"),
        QStringLiteral("Member not settable"),
        QStringLiteral("Group 2 only server general failure"),
    };
    return texts;
}

// Reverses the four bytes by writing them in one order and reading them in the other. The result
// does not depend on the processor's own byte order, and applying the function twice gives back
// the input.
quint32 SwapBytes32(quint32 value)
{
    uint8_t bytes[sizeof(value)];
    // For 0x11223344 the buffer becomes 44 33 22 11, lowest byte first.
    korvo::wire::StoreU32Le(bytes, value);
    // Reading the same buffer highest byte first turns 44 33 22 11 into 0x44332211.
    return korvo::wire::LoadU32Be(bytes);
}
