// Identifiers and meta classes of the component interfaces of the diagram
// modeler: modification recording, path building, 2D position, activation
// and redraw.
#include "VORDibServices.h"

IID IID_VORIDibModificationRecorder = {
    0x7a0b0301, 0x5e1f, 0x4c2a, {0x9b, 0x13, 0x00, 0x00, 0x00, 0x00, 0x03, 0x01}};
IID IID_VORIDibBuildPathFromView = {
    0x7a0b0302, 0x5e1f, 0x4c2a, {0x9b, 0x13, 0x00, 0x00, 0x00, 0x00, 0x03, 0x02}};
IID IID_VORIDibPosition2D = {
    0x7a0b0303, 0x5e1f, 0x4c2a, {0x9b, 0x13, 0x00, 0x00, 0x00, 0x00, 0x03, 0x03}};
IID IID_VORIDibComponentActivation = {
    0x7a0b0304, 0x5e1f, 0x4c2a, {0x9b, 0x13, 0x00, 0x00, 0x00, 0x00, 0x03, 0x04}};
IID IID_VORIRedrawEvent = {
    0x7a0b0305, 0x5e1f, 0x4c2a, {0x9b, 0x13, 0x00, 0x00, 0x00, 0x00, 0x03, 0x05}};

VORImplementInterface(VORIDibModificationRecorder, "DiagramModeler");
VORImplementInterface(VORIDibBuildPathFromView, "DiagramModeler");
VORImplementInterface(VORIDibPosition2D, "DiagramModeler");
VORImplementInterface(VORIDibComponentActivation, "DiagramModeler");
VORImplementInterface(VORIRedrawEvent, "DiagramModeler");
