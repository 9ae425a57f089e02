#pragma once
// The EDS parameters that a connection uses, as the connection page lists
// them: those its path names, those its configuration sizes and formats
// name (directly or through an assembly), or the fixed set of the generic
// devices; on request arranged under headers of the display groups that
// the EDS declares. The parameters stay their groups'; only the headers
// are new, owned by the displayed connection's DISPLAY_GRP_ROOT.

#include <QList>
#include <QString>
#include <QtGlobal>

class CAppParam;
class CAppParamGroup;
class CUserParamConnection;

// Fills the list (bit lines of a previous list removed first) for the
// displayed connection and its configured one, without a parameter twice.
void CollectConnectionParams(CAppParamGroup* displayed, CUserParamConnection* configured, int generic,
                             int advanceGeneric, CAppParam* device, QList<CAppParam*>& params, int byGroups);

// The parameters that one size or format text names: kind 2 a parameter,
// kind 3 the members of an assembly (low 7 bits of the origin byte).
void CollectConfigTextRefs(const QString& text, quint8 origin, CUserParamConnection* configured,
                           CAppParam* device, QList<CAppParam*>& params);

// The list rebuilt under group headers.
void GroupParamsByDisplayGroups(CAppParamGroup* displayed, QList<CAppParam*>& params, CAppParam* device,
                                int byGroups);
// One parameter placed under each display group that lists it, else under
// "No Group Specified"; unlisted parameters and number 0 stay out.
void PlaceParamInGroups(CAppParam* param, CAppParamGroup* headerRoot, CAppParamGroup* holder,
                        QList<CAppParam*>& placed, CAppParam* device, int byGroups);
void PlaceParamWithoutGroup(CAppParamGroup* headerRoot, QList<CAppParam*>& placed, CAppParam* param,
                            int byGroups);
// A header made under the root and put into the list at the index (at the
// end of a list that is not empty); the index says where it went.
void AddGroupHeader(CAppParamGroup* headerRoot, const QString& key, const QString& name,
                    QList<CAppParam*>& placed, int byGroups, qsizetype& index);
// Before the header that follows the one at the index, or at the end.
void InsertAfterGroupHeader(qsizetype headerIndex, CAppParam* param, QList<CAppParam*>& placed);
// DISPLAY_GRP_ROOT of the displayed connection replaced by an empty group.
CAppParamGroup* ResetDisplayGroupRoot(CAppParamGroup* displayed);
// The occurrences of the parameter after the index taken out; removed says
// how many.
void RemoveDuplicateRefs(QList<CAppParam*>& params, qsizetype index, CAppParam* param, int& removed);
// The group's parameter of the key appended when there is one.
void AppendParamByKey(QList<CAppParam*>& params, const QString& key, CAppParamGroup* group);
