import { OPCOES_DE_RETORNO, type OpcaoDeRetorno } from "../kit/constants";

// "sem lembrete", "1 mês", "6 meses".
export function rotuloDoIntervalo(meses: number): string {
  if (meses === 0) return "sem lembrete";
  return meses === 1 ? "1 mês" : `${meses} meses`;
}

// The patient's own follow-up interval (null: the settings' one, `padrao`
// when known, or the plan's when `daConduta`, `padrao` then as the plan
// says it: "8 semanas", "3 a 4 meses"). An interval stored that the
// list does not offer is shown as it is, so the field never reads as
// something else.
export function CampoDoRetorno({
  rotulo,
  meses,
  padrao,
  daConduta = false,
  aoMudar,
}: {
  rotulo: string;
  meses: number | null;
  padrao?: number | string;
  daConduta?: boolean;
  aoMudar: (meses: number | null) => void;
}) {
  const opcoes: readonly OpcaoDeRetorno[] =
    meses === null || OPCOES_DE_RETORNO.some((o) => o.valor === meses)
      ? OPCOES_DE_RETORNO
      : [...OPCOES_DE_RETORNO, { valor: meses, rotulo: rotuloDoIntervalo(meses) }];
  return (
    <label className="campo linha-retorno">
      <span>{rotulo}</span>
      <select
        value={meses ?? ""}
        onChange={(e) => aoMudar(e.target.value === "" ? null : Number(e.target.value))}
      >
        <option value="">
          {daConduta ? "como na conduta" : "como nas configurações"}
          {padrao === undefined ? "" : ` (${typeof padrao === "string" ? padrao : rotuloDoIntervalo(padrao)})`}
        </option>
        {opcoes.map((o) => (
          <option key={o.valor} value={o.valor}>
            {o.rotulo}
          </option>
        ))}
      </select>
    </label>
  );
}
