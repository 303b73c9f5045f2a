// The fixed facts the application shows about itself: name, built-in version, publisher, author,
// date, the maker's and the support addresses, and the icon used when the core cannot give one.

export const PRODUCT_NAME = "Veloran";
/** Shown when the window shell cannot report the running version. */
export const BUILT_IN_VERSION = "1.3.0";
export const PUBLISHER = "Kestrane";
export const AUTHOR = "Élise Marchand";
export const RELEASE_YEAR = "2026";
export const WEBSITE_URL = "https://kestrane.example.org/";
export const SUPPORT_URL = "https://veloran.example.org/support";
export const FALLBACK_ICON_URL = "/docs/img/icon.png";
