#pragma once
// The adapter side's class 0/1 connections: what a Forward Open a scanner
// sent becomes once its assemblies passed (the multicast address offered,
// the connection ID it is bound to, its opening, the socket address items
// of the reply, its production and consumption), the events of its life
// (opening 10, connected 20, open failed 30, stopped or timed out 40,
// closed by the peer 50) with the local-slave status codes they give, and
// the stop of every I/O target when the scanner stops.

#include <cstdint>

struct LinkRecord;
struct TargetRecord;

enum TargetEvent : uint16_t {
    CNXN_T_STATE_OPENING = 10,
    CNXN_T_STATE_CONNECTED = 20,
    CNXN_T_STATE_OPEN_FAILED = 30,
    CNXN_T_STATE_STOPPED = 40,
    CNXN_T_STATE_CLOSED = 50,
};

// Local-slave status codes: connected (or closed with nobody left), and
// stopped.
constexpr uint16_t kTargetCodeConnected = 54;
constexpr uint16_t kTargetCodeStopped = 33;

// Installs the I/O steps of the target Connection Manager and the data
// hook of the Assembly object.
void TGT_InstallHooks();

// The record's connection ID: the local slave of its O->T assembly (0
// without one), its local-slave counters and its place in the table by ID.
bool EIP_TargetBindConnection(TargetRecord* record);
// The formats of the record's assemblies into its flags, then event 10.
bool EIP_TargetCnxnOpening(TargetRecord* record);
// Consumption and production of the record (production waiting, not sent,
// when `start` is false: another connection produces the data); event 20.
// False with the general status of the refusal in `status`.
bool EIP_TargetStartIo(TargetRecord* record, uint8_t& status, bool start);
void EIP_SetTargetCnxnState(TargetRecord* record, uint16_t event, uint8_t generalStatus,
                            uint16_t extendedStatus);
// Every class 0/1 target connection gets event 40 with 0xFB / 0xFB0E.
void EIP_StopAllAdapterIoCnxn();
bool EIP_TargetDisableConnection(TargetRecord* record);
bool EIP_TargetEnableConnection(TargetRecord* record);
// The consumption of a target link timed out (its status says why).
void TGT_ConnectionStopped(LinkRecord* link);
