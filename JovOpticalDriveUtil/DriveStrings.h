/*
 * Keeps the captions and messages of the drive dialogs together as inline constants, so that all
 * including sources share one definition.
 */
#pragma once
// The drive library's message texts.

inline constexpr const wchar_t* kTextError = L"Error";
inline constexpr const wchar_t* kTextFormatting = L"The media is being formatted. Please wait a moment.";
inline constexpr const wchar_t* kTextUnknownMedia = L"Unable to write due to unknown media";
inline constexpr const wchar_t* kTextConfirm = L"Confirm";
inline constexpr const wchar_t* kTextNoMedia = L"No media has been inserted";
// Second question, asked only after a yes to kTextAskErase.
inline constexpr const wchar_t* kTextContentLost = L"The content of the media will be lost. Are you sure?";
inline constexpr const wchar_t* kTextErasing = L"The media is being erased. Please wait a moment.";
inline constexpr const wchar_t* kTextAskErase = L"The data has already been written. Do you want to erase the media?";
// For full media that cannot be erased; rewritable ones get kTextAskErase instead.
inline constexpr const wchar_t* kTextInsertEmpty = L"The data has already been written. Please insert an empty medium.";
inline constexpr const wchar_t* kTextNoStatus =
    L"Unable to retrieve the media status. Please remove and reinsert the media.";
