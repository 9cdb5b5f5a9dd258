import { enderecoDoArquivo } from "../bridge/bridge";
import type { ReportHeader } from "../bridge/types";
import { cabecalhoVazio } from "../kit/report_header";

const preenchido = (t: string | null | undefined) => (t ?? "").trim() !== "";

// The clinic's letterhead at the top of a report.
export function CabecalhoDoLaudo({ cabecalho }: { cabecalho: ReportHeader }) {
  if (cabecalhoVazio(cabecalho)) return null;
  const { clinician, credential, clinic, address, contact, logoPath } = cabecalho;
  return (
    <div className="cabecalho-laudo">
      {logoPath && <img src={enderecoDoArquivo(logoPath)} alt="" />}
      <div>
        {preenchido(clinic) && <strong>{clinic}</strong>}
        {preenchido(clinician) && (
          <span>
            {clinician}
            {preenchido(credential) && ` · ${credential}`}
          </span>
        )}
        {preenchido(address) && <span>{address}</span>}
        {preenchido(contact) && <span>{contact}</span>}
      </div>
    </div>
  );
}
