/** Roles the sections admit. The backend may send others; the route guard turns them away. */
export const Role = {
  ADMIN: "@admin",
  USER: "@user",
} as const;
export type Role = (typeof Role)[keyof typeof Role];

/** Permission values, in the order the permission chooser lists them. */
export const PERMISSIONS = ["CREATE", "READ", "UPDATE", "DELETE", "MANAGE"] as const;
export type Permission = (typeof PERMISSIONS)[number];

export interface SessionCredentials {
  accessToken: string;
  refreshToken: string;
  refreshCode: string;
}

export interface StoredUser {
  /** As the backend gives it. */
  id: string | number;
  username: string;
  createdAt: Date;
  /** Normally a `Role`; kept as received so an unknown role can still be turned away. */
  role: string;
  permissions: string[];
}

/** The signed-in session as kept under "session_data". */
export interface StoredSession {
  session: SessionCredentials;
  user: StoredUser;
}
