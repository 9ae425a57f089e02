#pragma once
// Puts the object manager, message router, explicit-message server, object
// API and the Identity, TCP/IP Interface and Ethernet Link objects into
// the stack's layer table.

struct StackLayers;

void OBJ_InstallStackLayers(StackLayers& layers);
