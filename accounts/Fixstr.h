// Fixed-width text fields of the records (zero padded, not terminated when
// the text fills the field) as terminated strings for printing and
// comparing. Each function has a buffer of its own, valid until that same
// function is called again; a call of one never changes the other's result.
// GUI thread only: the buffers have no lock.
#pragma once

const char* FixStr16(const char* field16);
const char* FixStr40(const char* field40);
