/** Local-storage keys of the session; nothing else of ours uses these names. */
export const SESSION_KEYS = {
  accessToken: "access_token",
  refreshToken: "refresh_token",
  refreshCode: "refresh_code",
  sessionData: "session_data",
} as const;
