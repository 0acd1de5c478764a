// The translation unit that builds the libraries' precompiled header (quarrow_pch.h).
