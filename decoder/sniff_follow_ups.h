// The second looks of the signature search, for the sniffer and its tests.
// Each gives a Save As filter entry (SaveFilter), 0 at the end of the input.
#pragma once

// A RIFF file, from its signature line and, unless that line names the WebP
// form, the line after it: WebP, AVI or WAV.
int SniffRiffKind(const char* signatureLine);
// An OLE compound document, from up to 8 lines after its signature line:
// Word or Excel.
int SniffOleKind();
