/*
 * Gives names to the command ids that OnCommand dispatches and OnUpdateCommand enables or
 * disables. The command, update and tip tables repeat many of these ids as bare numbers, so a
 * changed value has to be changed there too. Some groups are tested as ranges, which makes their
 * order and spacing part of the contract.
 */
#pragma once
// The commands of the timeline window, by the ids its buttons, menus and
// the frame's shortcuts send.

#include "platform/win/Types.h"

inline constexpr UINT ID_TIMELINE_PLAY = 313;
inline constexpr UINT ID_TIMELINE_REWIND = 314;
inline constexpr UINT ID_TIMELINE_SHUTTLE_BACK = 315;
inline constexpr UINT ID_TIMELINE_PAUSE = 316;
inline constexpr UINT ID_TIMELINE_FAST_FORWARD = 317;
inline constexpr UINT ID_TIMELINE_SHUTTLE_FORWARD = 318;
inline constexpr UINT ID_TIMELINE_PREV_MARK = 319;
inline constexpr UINT ID_TIMELINE_NEXT_MARK = 320;
inline constexpr UINT ID_TIMELINE_SET_IN = 321;
inline constexpr UINT ID_TIMELINE_SET_OUT = 322;
inline constexpr UINT ID_TIMELINE_JUMP_FORWARD = 323;
inline constexpr UINT ID_TIMELINE_JUMP_BACKWARD = 324;
// The slider has an update rule and a tip but no action, as its moves arrive through
// OnSpeedSlider.
inline constexpr UINT ID_TIMELINE_SPEED_SLIDER = 327;
inline constexpr UINT ID_TIMELINE_REPEAT = 328;
inline constexpr UINT ID_TIMELINE_PREV_FRAME = 329;
inline constexpr UINT ID_TIMELINE_NEXT_FRAME = 330;
inline constexpr UINT ID_TIMELINE_SAVE_STILL = 335;
// The four layout ids must stay consecutive with EQUAL first and SELECTED last, because the update
// rules test them as the range 343 to 346.
inline constexpr UINT ID_TIMELINE_LAYOUT_EQUAL = 343;
inline constexpr UINT ID_TIMELINE_LAYOUT_PIP = 344;
inline constexpr UINT ID_TIMELINE_LAYOUT_MAIN = 345;
inline constexpr UINT ID_TIMELINE_LAYOUT_SELECTED = 346;
inline constexpr UINT ID_TIMELINE_SEPARATOR = 348;
inline constexpr UINT ID_TIMELINE_VOLUME = 350;
inline constexpr UINT ID_TIMELINE_JUMP_PERIOD = 1012;
inline constexpr UINT ID_TIMELINE_PLAY_IN_OUT = 22779;
inline constexpr UINT ID_TIMELINE_MOVE_IN = 22782;
inline constexpr UINT ID_TIMELINE_MOVE_OUT = 22783;
inline constexpr UINT ID_TIMELINE_PLAY_PAUSE = 22838;
inline constexpr UINT ID_TIMELINE_JOG = 22839;
inline constexpr UINT ID_TIMELINE_JOG_REVERSE = 22841;
inline constexpr UINT ID_TIMELINE_JUMP_BEGIN = 22850;
inline constexpr UINT ID_TIMELINE_JUMP_END = 22851;
inline constexpr UINT ID_TIMELINE_REPEAT_IN_OUT = 22884;
inline constexpr UINT ID_TIMELINE_REPEAT_PAUSE = 22886;
inline constexpr UINT ID_TIMELINE_ANNOTATION = 22911;
inline constexpr UINT ID_TIMELINE_SAVE_COMPOSITE_STILL = 22914;
inline constexpr UINT ID_TIMELINE_SAVE_ALL_STILLS = 22915;
inline constexpr UINT ID_TIMELINE_SPLIT_IN_OUT = 22941;
inline constexpr UINT ID_TIMELINE_DELETE_ALL_IN_OUT = 22943;
inline constexpr UINT ID_TIMELINE_DELETE_IN_OUT = 22945;
inline constexpr UINT ID_TIMELINE_CHANNEL_MAPPING = 33024;
inline constexpr UINT ID_TIMELINE_STILL_OVERLAY = 33028;
inline constexpr UINT ID_TIMELINE_PLAY_CURRENT_IN_OUT = 33062;
inline constexpr UINT ID_TIMELINE_REPEAT_CURRENT_IN_OUT = 33063;
inline constexpr UINT ID_TIMELINE_UNDO = 57643;
inline constexpr UINT ID_TIMELINE_REDO = 57644;
// The still of track n of the still menu is 7000 + n.
inline constexpr UINT ID_TIMELINE_TRACK_STILL = 7000;
// Sets how many still actions are created, how many the menu can show and which ids IsTrackStill
// accepts: 4 means 7000 to 7003. If it is raised, the ids after 7003 must be free.
inline constexpr INT kTimelineStillTracks = 4;
