import { enderecoDoArquivo } from "../bridge/bridge";
import type { ReportHeader } from "../bridge/types";
import { cabecalhoVazio } from "../kit/report_header";
import { NoPapel } from "./NoPapel";

const preenchido = (t: string | null | undefined) => (t ?? "").trim() !== "";

// The clinic's letterhead at the top of a report. With `noPapel` its texts
// print as the program's documents write them (NoPapel).
export function CabecalhoDoLaudo({ cabecalho, noPapel = false }: { cabecalho: ReportHeader; noPapel?: boolean }) {
  if (cabecalhoVazio(cabecalho)) return null;
  const { clinician, credential, clinic, address, contact, logoPath } = cabecalho;
  const texto = (t: string) => (noPapel ? <NoPapel texto={t} /> : t);
  return (
    <div className="cabecalho-laudo">
      {logoPath && <img src={enderecoDoArquivo(logoPath)} alt="" />}
      <div>
        {preenchido(clinic) && <strong>{texto(clinic)}</strong>}
        {preenchido(clinician) && (
          <span>
            {texto(clinician)}
            {preenchido(credential) && texto(` · ${credential}`)}
          </span>
        )}
        {preenchido(address) && <span>{texto(address)}</span>}
        {preenchido(contact) && <span>{texto(contact)}</span>}
      </div>
    </div>
  );
}
