#pragma once
// Which numbered features this product switches on. The components decide
// what each id means; ids no table names are off, and negative ids count as
// the large unsigned numbers they were on Windows.

bool IsVyxBrowserFeatureEnabled(int id) noexcept;
// Some player ids answer with a browser feature, so the two stay in step.
bool IsVyxPlayerFeatureEnabled(int id) noexcept;
bool IsVyxPlayerSubFeatureEnabled(int id) noexcept;
