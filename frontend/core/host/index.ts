export {
  APP_SERVICE,
  UPDATE_SERVICE,
  callHost,
  callService,
  isHostAvailable,
  onHostEvent,
  type WebshellRuntime,
  type WebshellWindowOps,
} from "./runtime";
export { HostHttpBridge, type HttpRequestConfig, type HttpResponseData } from "./HostHttpBridge";
export {
  HostFileBridge,
  type DownloadFileRequest,
  type DownloadFileResult,
  type SaveExportRequest,
} from "./HostFileBridge";
export { TemplateFileSystem } from "./TemplateFileSystem";
export { HostEventStreamBridge } from "./HostEventStreamBridge";
export { HostWindowBridge, WINDOW_EVENTS } from "./HostWindowBridge";
export {
  HostUpdateBridge,
  UPDATE_EVENTS,
  type UpdateInfo,
  type UpdateProgress,
} from "./HostUpdateBridge";
export {
  HostUploadBridge,
  UPLOAD_PROGRESS_EVENT,
  UPLOAD_SERVICE,
  type HostChosenFile,
  type HostUploadProgress,
  type HostUploadRequest,
  type HostUploadResult,
} from "./HostUploadBridge";
