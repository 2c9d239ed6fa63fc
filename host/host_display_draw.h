// Drawing that is not part of the drawing: records drawn and erased from module buffers, record
// samples, temporary drawing with the host's temporary pen, pens around a redraw or highlight,
// hiding and showing entities, and the display messages of lists.
#pragma once

#include <cstdint>

uint64_t HostRedrawEntityWithPen(uint64_t handle, int32_t sub, int16_t colour, uint8_t lineType);
int64_t HostRedrawDrawing(uint64_t drawing);  // 2015, 38
int64_t HostRedrawCurrentDrawing();
int64_t HostRedrawDrawing0();
int32_t HostDrawRecord(const void* record);  // stored copy in a module buffer, flags cleared, 2078
bool HostEraseRecord(const void* record);
int64_t HostDrawRecordMode(int32_t mode, const void* record);
int64_t HostDrawRecordSample(int64_t value, double number, int64_t second, const void* record);
int64_t HostMessage1711(int64_t value);

uint64_t HostHideEntity(uint64_t handle, int32_t sub);
uint64_t HostShowHiddenEntity(uint64_t handle, int32_t sub);
uint64_t HostSetEntityHiddenMark(uint64_t handle, int32_t sub, int32_t flag);
uint64_t HostHighlightEntity2(uint64_t handle, int32_t sub);
uint64_t HostUnhighlightEntityB(uint64_t handle, int32_t sub);
uint64_t HostHighlightWithPen(uint64_t handle, int32_t sub, int16_t colour, uint8_t lineType);
uint64_t HostBlinkEntity(uint64_t handle);

int64_t HostDrawTemporary(uint64_t entityOrList);   // 2205, 1
int64_t HostDrawTemporary2(uint64_t entityOrList);  // 2205, 2
int64_t HostUndrawTemporary(uint64_t entityOrList);
int64_t HostUndrawTemporaryB(uint64_t entityOrList);
// 0 without sending for a colour of 16 and above (but -1) or a line type of 16 and above (but 255).
uint8_t HostDrawWithPen(uint64_t entityOrList, int16_t colour, uint8_t lineType);
int64_t HostShowEntityList(uint64_t list);     // 2075, 1
int64_t HostRefreshEntityList(uint64_t list);  // 2076
int64_t HostMessage2077On(int64_t value);
int64_t HostMessage2077Off(int64_t value);
int64_t HostMessage2200On();
int64_t HostMessage2200Off();
int64_t HostMessage2167On();
int64_t HostMessage2167Off();
