export {
  NOTICE_DURATION_MS,
  notices,
  type Notice,
  type Notices,
  type PendingNotice,
} from "./notices";
